<?xml version="1.0" encoding="UTF-8"?>
<!-- Printed form of a ticket: the result of the receiving centre's processing of a report. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" version="4.01" encoding="UTF-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01 Transitional//EN"
              doctype-system="http://www.w3.org/TR/html4/loose.dtd"/>

  <!-- dd.mm.yyyy of an XML Schema dateTime text. -->
  <xsl:template name="date">
    <xsl:param name="value"/>
    <xsl:value-of select="concat(substring($value, 9, 2), '.', substring($value, 6, 2), '.', substring($value, 1, 4))"/>
  </xsl:template>

  <!-- hh:mm:ss of an XML Schema dateTime text; the seconds end before a zone ("Z", "+hh:mm", "-hh:mm"). -->
  <xsl:template name="time">
    <xsl:param name="value"/>
    <xsl:variable name="seconds">
      <xsl:choose>
        <xsl:when test="contains($value, 'Z')">
          <xsl:value-of select="substring-after(substring-after(substring-before($value, 'Z'), ':'), ':')"/>
        </xsl:when>
        <xsl:when test="contains($value, '+')">
          <xsl:value-of select="substring-after(substring-after(substring-before($value, '+'), ':'), ':')"/>
        </xsl:when>
        <xsl:when test="contains(substring($value, 18), '-')">
          <xsl:value-of select="substring-before(substring($value, 18), '-')"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="substring($value, 18)"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:value-of select="concat(substring($value, 12, 2), ':', substring($value, 15, 2), ':')"/>
    <xsl:choose>
      <xsl:when test="string(number($seconds)) != 'NaN'">
        <xsl:value-of select="format-number(floor(number($seconds)), '00')"/>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$seconds"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="doc" select="/TicketRoot/DocInfo"/>
    <xsl:variable name="contact" select="/TicketRoot/ContactInfo"/>
    <html>
      <head>
        <title>Квитанция</title>
        <style type="text/css">
          body { font-family: "Times New Roman", serif; font-size: 10pt; }
          @page { margin: 0.79in 0.60in 0.79in 0.60in; }
          td { font-size: 10pt; vertical-align: top; }
          .title { font-size: 14pt; font-weight: bold; }
          .value { font-weight: bold; }
          .small { font-size: 8pt; text-align: center; }
        </style>
      </head>
      <body>
        <div class="title">Квитанция о результатах приема отчета в обработку</div>
        <hr style="border: 0; border-top: 1px solid black;" noshade="noshade" size="1" color="black"/>
        <table cellspacing="0" cellpadding="2">
          <tr><td style="width: 40mm" width="151">Отчет по форме</td><td class="value"><b><xsl:value-of select="$doc/@IndexForm"/></b></td></tr>
          <tr>
            <xsl:choose>
              <xsl:when test="string($doc/@DetalizationValue) != ''">
                <td style="width: 40mm" width="151">с детализацией</td><td class="value"><b><xsl:value-of select="$doc/@DetalizationValue"/></b></td>
              </xsl:when>
              <xsl:otherwise><td style="width: 40mm" width="151"></td><td></td></xsl:otherwise>
            </xsl:choose>
          </tr>
          <tr><td style="width: 40mm" width="151">за период</td><td class="value"><b><xsl:value-of select="$doc/@PeriodName"/></b></td></tr>
          <tr><td style="width: 40mm" width="151">по ЕСН с кодом ОКПО</td><td class="value"><b><xsl:value-of select="$doc/@CodeESN"/></b></td></tr>
          <tr><td style="width: 40mm" width="151">Результат обработки</td><td class="value"><b><xsl:value-of select="$doc/@FinalResult"/></b></td></tr>
        </table>
        <br/>
        <table cellspacing="0" cellpadding="0">
          <tr>
            <td style="width: 30mm; text-align: center" width="113" align="center">Дата обработки</td>
            <td style="width: 10mm" width="38"></td>
            <td>Причины отказа от приема отчета в обработку</td>
          </tr>
          <tr>
            <td style="border: 2px solid black; text-align: center" align="center" class="value">
              <b><xsl:call-template name="date"><xsl:with-param name="value" select="string($doc/@ProcessDate)"/></xsl:call-template>
              <br/><xsl:call-template name="time"><xsl:with-param name="value" select="string($doc/@ProcessDate)"/></xsl:call-template></b>
            </td>
            <td></td>
            <td style="border: 1px solid black; padding: 2mm" class="value"><b><xsl:value-of select="$doc/@ExtendedInfo"/></b></td>
          </tr>
        </table>
        <p>Отчет от респондента поступил на ПЦ <b><xsl:call-template name="date"><xsl:with-param name="value" select="string($doc/@ReceiveDate)"/></xsl:call-template>&#160;<xsl:call-template name="time"><xsl:with-param name="value" select="string($doc/@ReceiveDate)"/></xsl:call-template></b> (указаны дата и время принимающего центра)</p>
        <br/>
        <hr style="border: 0; border-top: 1px solid black; width: 74mm; margin-left: 0" noshade="noshade" size="1" color="black" align="left" width="280"/>
        <div class="small" style="width: 74mm">Сведения об организации, принявшей отчет в обработку</div>
        <hr style="border: 0; border-top: 1px solid black; width: 74mm; margin-left: 0" noshade="noshade" size="1" color="black" align="left" width="280"/>
        <table cellspacing="0" cellpadding="2">
          <tr><td style="width: 25mm" width="94">Наименование</td><td class="value"><b><xsl:value-of select="$contact/@OrganizationName"/></b></td></tr>
          <tr><td style="width: 25mm" width="94">Телефон</td><td class="value"><b><xsl:value-of select="$contact/@ContactPhone"/></b></td></tr>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
