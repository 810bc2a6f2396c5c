<?xml version="1.0" encoding="UTF-8"?>
<!-- Cells that are never filled, each with the id of its table. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" version="1.0" encoding="UTF-8" indent="no"/>

  <!-- Identifier: floor of its numeric value; absent, empty or not a number: no attribute. -->
  <xsl:template name="id">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string(number($value)) != 'NaN'">
      <xsl:attribute name="{$name}"><xsl:value-of select="floor(number($value))"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- Number: its numeric value; absent, empty or not a number: no attribute. -->
  <xsl:template name="number">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string(number($value)) != 'NaN'">
      <xsl:attribute name="{$name}"><xsl:value-of select="number($value)"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- Text: copied unchanged; absent or empty: no attribute. -->
  <xsl:template name="text">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <xsl:attribute name="{$name}"><xsl:value-of select="$value"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template match="/">
    <DATAPACKET Version="2.0">
      <METADATA>
        <FIELDS>
          <FIELD attrname="ID_DROW" fieldtype="i8" required="true"/>
          <FIELD attrname="ID_DGP" fieldtype="i8" required="true"/>
          <FIELD attrname="ID_REF" fieldtype="i8"/>
          <FIELD attrname="ID_DTABLE" fieldtype="i8" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/PARTS/row/TABLES/row/DEATH_GRAPH_CELL/row" mode="DescriptionGraphCell"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="DescriptionGraphCell">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@ID_DROW"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DGP'"/><xsl:with-param name="value" select="@ID_DGP"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@ID_REF"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="ancestor::row[parent::TABLES][1]/@ID_DTABLE"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
