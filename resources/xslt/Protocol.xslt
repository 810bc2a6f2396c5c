<?xml version="1.0" encoding="UTF-8"?>
<!-- The control protocol (ProtocolRoot) as an HTML page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:variable name="detailed"
                select="/ProtocolRoot/ProtocolInfo/@Detailed = '1' or /ProtocolRoot/ProtocolInfo/@Detailed = 'True'
                        or /ProtocolRoot/ProtocolInfo/@Detailed = 'true'"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="ProtocolRoot/@Name"/></title>
        <style type="text/css">
          body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; }
          .title { text-align: center; font-weight: bold; font-size: 12pt; }
          .date { text-align: center; }
          .esn { font-weight: bold; margin-top: 6pt; }
          .delim { width: 50%; border: none; border-top: 1px dashed #000000; text-align: left; margin-left: 0; }
          .mandatory { font-weight: bold; color: #FF0000; }
          table.exec { width: 100%; border-collapse: collapse; }
          td.where { width: 25%; vertical-align: top; white-space: pre; padding-right: 12pt; }
          td.value { vertical-align: top; padding-right: 12pt; }
          td.step { vertical-align: top; padding-right: 24pt; }
          a.place { color: #000000; text-decoration: none; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="ProtocolRoot"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="ProtocolRoot">
    <div class="title"><xsl:value-of select="@Name"/></div>
    <div class="date"><xsl:value-of select="ProtocolInfo/@Date"/></div>
    <hr/>
    <xsl:apply-templates select="ReportErrorList/ReportError"/>
    <hr/>
    <div>Контроль отчета завершен</div>
  </xsl:template>

  <xsl:template match="ReportError">
    <div class="esn"><xsl:value-of select="InfoESN"/></div>
    <xsl:apply-templates select="TableAndFormula"/>
  </xsl:template>

  <xsl:template match="TableAndFormula">
    <xsl:if test="@DelimFormula = 'True'">
      <hr class="delim"/>
    </xsl:if>
    <xsl:if test="@NewFormula = 'True'">
      <div class="formula">
        <b><xsl:value-of select="NumberFormula"/></b>
        <xsl:if test="@ControlLevel = '0'">
          <xsl:text> </xsl:text>
          <span class="mandatory">"Обязательный"</span>
        </xsl:if>
        <xsl:text>: </xsl:text>
        <b><xsl:value-of select="@FComment"/></b>
        <br/>
        <b><xsl:value-of select="@FString"/></b>
      </div>
    </xsl:if>
    <xsl:apply-templates select="FormulaExec"/>
  </xsl:template>

  <!-- One table a place: the place in the first quarter, the values beside it, and the steps
       under the values with the difference in a column of its own. The widths are written as
       attributes as well, for viewers that read no style sheet. -->
  <xsl:template match="FormulaExec">
    <xsl:variable name="steps" select="$detailed and Step"/>
    <table class="exec" width="100%" cellspacing="0" cellpadding="2">
      <tr>
        <td class="where" width="25%" style="white-space: pre"><xsl:value-of select="@NumberRes"/></td>
        <td class="value">
          <xsl:if test="$steps"><xsl:attribute name="colspan">2</xsl:attribute></xsl:if>
          <xsl:choose>
            <!-- An entry that knows its place links to it: the editor opens the table there. -->
            <xsl:when test="@ID_DTABLE">
              <a class="place" title="Двойной щелчок или Enter: перейти к ячейке отчета"
                 href="place:{@ID_DTABLE}/{@ID_DROW}/{@ID_ROWRPT}/{@ID_REF}/{@ID_DGP}"><xsl:value-of
                 select="StepRes/@FValue"/></a>
            </xsl:when>
            <xsl:otherwise><xsl:value-of select="StepRes/@FValue"/></xsl:otherwise>
          </xsl:choose>
        </td>
      </tr>
      <xsl:if test="$steps">
        <xsl:for-each select="Step">
          <tr>
            <td width="25%"></td>
            <td class="step"><xsl:value-of select="@FormulaExpr"/></td>
            <td class="step">
              <xsl:if test="@Result = 'False' or @Result = 'false' or @Result = '0'">
                <xsl:text>Разница = </xsl:text>
                <xsl:value-of select="@Delta"/>
              </xsl:if>
            </td>
          </tr>
        </xsl:for-each>
      </xsl:if>
    </table>
  </xsl:template>
</xsl:stylesheet>
