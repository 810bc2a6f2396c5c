<?xml version="1.0" encoding="UTF-8"?>
<!-- Named constants of every formula. -->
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
          <FIELD attrname="ID_VARLST" fieldtype="i4" required="true"/>
          <FIELD attrname="NAME_VARLST" fieldtype="string" WIDTH="15" required="true"/>
          <FIELD attrname="VALUE_VARLST" fieldtype="string" WIDTH="38" required="true"/>
          <FIELD attrname="ID_FL" fieldtype="i8" required="true"/>
          <FIELD attrname="ORDER_NUM" fieldtype="i4" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/ConstantList/row" mode="ConstantList"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="ConstantList">
    <ROW>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ID_VARLST'"/><xsl:with-param name="value" select="@ID_VARLST"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_VARLST'"/><xsl:with-param name="value" select="@NAME_VARLST"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'VALUE_VARLST'"/><xsl:with-param name="value" select="@VALUE_VARLST"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ItemNumber"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
