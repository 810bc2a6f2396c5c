<?xml version="1.0" encoding="UTF-8"?>
<!-- Graphs and sub-graphs of every table, each with the id of its table. -->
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
          <FIELD attrname="ID_DGP" fieldtype="i8" required="true"/>
          <FIELD attrname="ID_PARENT_DGP" fieldtype="i8"/>
          <FIELD attrname="NUMBER_DGP" fieldtype="i4" required="true"/>
          <FIELD attrname="NAME_DGP" fieldtype="string" WIDTH="500" required="true"/>
          <FIELD attrname="WIDTH_GRAPH" fieldtype="i4"/>
          <FIELD attrname="ID_UOM" fieldtype="i8"/>
          <FIELD attrname="FORMAT_UOM" fieldtype="string" WIDTH="6"/>
          <FIELD attrname="ID_DTABLE" fieldtype="i8" required="true"/>
          <FIELD attrname="ISLEAF" fieldtype="i2" required="true"/>
          <FIELD attrname="LVL" fieldtype="i4" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/PARTS/row/TABLES/row/GRAPH_PROGRAPH/row" mode="DescriptionGraphP"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="DescriptionGraphP">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DGP'"/><xsl:with-param name="value" select="@ID_DGP"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_PARENT_DGP'"/><xsl:with-param name="value" select="@ID_PARENT_DGP"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@NUMBER_DGP"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_DGP'"/><xsl:with-param name="value" select="@NAME_DGP"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'WIDTH_GRAPH'"/><xsl:with-param name="value" select="@WIDTH_GRAPH"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_UOM'"/><xsl:with-param name="value" select="@ID_UOM"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'FORMAT_UOM'"/><xsl:with-param name="value" select="@FORMAT_UOM"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="ancestor::row[parent::TABLES][1]/@ID_DTABLE"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ISLEAF'"/><xsl:with-param name="value" select="@ISLEAF"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'LVL'"/><xsl:with-param name="value" select="@LVL"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
