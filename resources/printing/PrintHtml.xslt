<?xml version="1.0" encoding="UTF-8"?>
<!-- The printed copy as an HTML page, made from the view data. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="DOCUMENT/TITLE/ROW[1]/CELL/@VALUE"/></title>
        <style>
          body { font-family: "Times New Roman", serif; font-size: 10pt; }
          table { border-collapse: collapse; margin-bottom: 12pt; }
          td { border: 1px solid black; padding: 2px 4px; vertical-align: top; }
          tr.header td { background: #d9d9d9; font-weight: bold; }
          td.coloured { background: #c0c0c0; }
          p.title { margin: 2pt 0; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="DOCUMENT/TITLE/ROW"/>
        <xsl:for-each select="DOCUMENT/PARTS/ROW">
          <xsl:apply-templates select="TITLE/ROW"/>
          <xsl:for-each select="TABLES/ROW">
            <xsl:apply-templates select="TITLE/ROW"/>
            <table>
              <xsl:apply-templates select="HEADERS/ROW"><xsl:with-param name="class" select="'header'"/></xsl:apply-templates>
              <xsl:apply-templates select="RECORDS/ROW"><xsl:with-param name="class" select="'record'"/></xsl:apply-templates>
            </table>
          </xsl:for-each>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="TITLE/ROW">
    <p class="title" style="text-align: {substring('center', 1, 6 * (CELL/@ALIGN != 2 and CELL/@ALIGN != 3))}{substring('left', 1, 4 * (CELL/@ALIGN = 2))}{substring('right', 1, 5 * (CELL/@ALIGN = 3))}">
      <xsl:value-of select="CELL/@VALUE"/>
    </p>
  </xsl:template>

  <xsl:template match="HEADERS/ROW | RECORDS/ROW">
    <xsl:param name="class"/>
    <tr class="{$class}">
      <xsl:for-each select="CELL[@INMERGE != 1]">
        <td>
          <xsl:if test="@COL &gt; 1"><xsl:attribute name="colspan"><xsl:value-of select="@COL"/></xsl:attribute></xsl:if>
          <xsl:if test="@ROW &gt; 1"><xsl:attribute name="rowspan"><xsl:value-of select="@ROW"/></xsl:attribute></xsl:if>
          <xsl:if test="@COLOR != 0"><xsl:attribute name="class">coloured</xsl:attribute></xsl:if>
          <xsl:attribute name="style">text-align: <xsl:value-of select="substring('center', 1, 6 * (@ALIGN = 0 or @ALIGN = 4))"/><xsl:value-of select="substring('left', 1, 4 * (@ALIGN = 2))"/><xsl:value-of select="substring('right', 1, 5 * (@ALIGN = 3))"/><xsl:if test="@ALIGN = 4">; vertical-align: middle</xsl:if></xsl:attribute>
          <xsl:value-of select="@VALUE"/>
        </td>
      </xsl:for-each>
    </tr>
  </xsl:template>
</xsl:stylesheet>
