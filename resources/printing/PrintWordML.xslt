<?xml version="1.0" encoding="UTF-8"?>
<!-- The printed copy as a WordprocessingML (Word 2003 XML) document, made from the view
     data (DOCUMENT/TITLE, PARTS/ROW/TITLE, TABLES/ROW/TITLE, HEADERS, RECORDS). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:w="http://schemas.microsoft.com/office/word/2003/wordml">
  <xsl:output method="xml" encoding="UTF-8" indent="no"/>

  <xsl:template match="/">
    <xsl:processing-instruction name="mso-application">progid="Word.Document"</xsl:processing-instruction>
    <w:wordDocument>
      <w:fonts><w:defaultFonts w:ascii="Times New Roman" w:h-ansi="Times New Roman" w:cs="Times New Roman"/></w:fonts>
      <w:body>
        <xsl:apply-templates select="DOCUMENT/TITLE/ROW"/>
        <xsl:for-each select="DOCUMENT/PARTS/ROW">
          <xsl:apply-templates select="TITLE/ROW"/>
          <xsl:for-each select="TABLES/ROW">
            <xsl:apply-templates select="TITLE/ROW"/>
            <w:tbl>
              <w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>
              <w:tblGrid>
                <xsl:for-each select="HEADERS/ROW[last()]/CELL">
                  <w:gridCol w:w="{WIDTH * 15}"/>
                </xsl:for-each>
              </w:tblGrid>
              <xsl:apply-templates select="HEADERS/ROW"><xsl:with-param name="border" select="14"/></xsl:apply-templates>
              <xsl:apply-templates select="RECORDS/ROW"><xsl:with-param name="border" select="7"/></xsl:apply-templates>
            </w:tbl>
          </xsl:for-each>
        </xsl:for-each>
        <w:sectPr>
          <w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>
          <w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="720" w:header="360" w:footer="360" w:gutter="0"/>
        </w:sectPr>
      </w:body>
    </w:wordDocument>
  </xsl:template>

  <!-- A title line: one paragraph. -->
  <xsl:template match="TITLE/ROW">
    <w:p>
      <w:pPr><w:jc w:val="{substring('center', 1, 6 * (CELL/@ALIGN != 2 and CELL/@ALIGN != 3))}{substring('left', 1, 4 * (CELL/@ALIGN = 2))}{substring('right', 1, 5 * (CELL/@ALIGN = 3))}"/></w:pPr>
      <w:r><w:t><xsl:value-of select="CELL/@VALUE"/></w:t></w:r>
    </w:p>
  </xsl:template>

  <xsl:template match="HEADERS/ROW | RECORDS/ROW">
    <xsl:param name="border"/>
    <w:tr>
      <xsl:for-each select="CELL[not(@HMERGE = 2)]">
        <w:tc>
          <w:tcPr>
            <xsl:if test="@COL &gt; 1"><w:gridSpan w:val="{@COL}"/></xsl:if>
            <xsl:if test="@VMERGE = 1"><w:vmerge w:val="restart"/></xsl:if>
            <xsl:if test="@VMERGE = 2"><w:vmerge/></xsl:if>
            <xsl:if test="@VMERGE = 3"><w:vmerge/></xsl:if>
            <w:tcBorders>
              <w:top w:val="single" w:sz="{$border}" w:color="000000"/>
              <w:left w:val="single" w:sz="{$border}" w:color="000000"/>
              <w:bottom w:val="single" w:sz="{$border}" w:color="000000"/>
              <w:right w:val="single" w:sz="{$border}" w:color="000000"/>
            </w:tcBorders>
            <xsl:if test="@COLOR != 0"><w:shd w:val="pct-20" w:color="auto" w:fill="auto"/></xsl:if>
            <xsl:if test="@ALIGN = 4"><w:vAlign w:val="center"/></xsl:if>
          </w:tcPr>
          <w:p>
            <w:pPr><w:jc w:val="{substring('center', 1, 6 * (@ALIGN = 0 or @ALIGN = 4))}{substring('left', 1, 4 * (@ALIGN = 2))}{substring('right', 1, 5 * (@ALIGN = 3))}"/></w:pPr>
            <xsl:if test="@INMERGE != 1 or @VMERGE = 0">
              <w:r><w:t><xsl:value-of select="@VALUE"/></w:t></w:r>
            </xsl:if>
          </w:p>
        </w:tc>
      </xsl:for-each>
    </w:tr>
  </xsl:template>
</xsl:stylesheet>
