<?xml version="1.0" encoding="UTF-8"?>
<!-- Template rows of every table, each with the id of its table. -->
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
          <FIELD attrname="ID_DROW" fieldtype="i8"/>
          <FIELD attrname="CODE_DROW" fieldtype="i4"/>
          <FIELD attrname="NUMBER_DROW" fieldtype="i4"/>
          <FIELD attrname="NAME_DROW" fieldtype="string" WIDTH="500"/>
          <FIELD attrname="ID_UOM" fieldtype="i8"/>
          <FIELD attrname="FORMAT_UOM" fieldtype="string" WIDTH="6"/>
          <FIELD attrname="TYPE_ROW" fieldtype="i2"/>
          <FIELD attrname="ID_REFLST" fieldtype="i8"/>
          <FIELD attrname="IS_FILL_FULL_RESULT" fieldtype="i2"/>
          <FIELD attrname="ID_DTABLE" fieldtype="i8"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/PARTS/row/TABLES/row/ROW_IN_TABLE/row" mode="DescriptionRow"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="DescriptionRow">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@ID_DROW"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'CODE_DROW'"/><xsl:with-param name="value" select="@CODE_DROW"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@NUMBER_DROW"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_DROW'"/><xsl:with-param name="value" select="@NAME_DROW"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_UOM'"/><xsl:with-param name="value" select="@ID_UOM"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'FORMAT_UOM'"/><xsl:with-param name="value" select="@FORMAT_UOM"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'TYPE_ROW'"/><xsl:with-param name="value" select="@TYPE_ROW"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REFLST'"/><xsl:with-param name="value" select="@ID_REFLST"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'IS_FILL_FULL_RESULT'"/><xsl:with-param name="value" select="@IS_FILL_FULL_RESULT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="ancestor::row[parent::TABLES][1]/@ID_DTABLE"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
