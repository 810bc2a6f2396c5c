<?xml version="1.0" encoding="UTF-8"?>
<!-- Control formulas. -->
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
          <FIELD attrname="ID_FL" fieldtype="i8" required="true"/>
          <FIELD attrname="ORDER_NUM" fieldtype="i4" required="true"/>
          <FIELD attrname="CONTROL_LEVEL" fieldtype="i4" required="true"/>
          <FIELD attrname="FORMULA_TYPE" fieldtype="i2" required="true"/>
          <FIELD attrname="FORMULA_TEXT" fieldtype="string" WIDTH="4000" required="true"/>
          <FIELD attrname="FORMULA_COMMENT" fieldtype="string" WIDTH="1000"/>
          <FIELD attrname="PARSED_TEXT" fieldtype="string" WIDTH="4000"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row" mode="FormulaList"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="FormulaList">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ORDER_NUM"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'CONTROL_LEVEL'"/><xsl:with-param name="value" select="@CONTROL_LEVEL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'FORMULA_TYPE'"/><xsl:with-param name="value" select="@FORMULA_TYPE"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'FORMULA_TEXT'"/><xsl:with-param name="value" select="@FORMULA_TEXT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'FORMULA_COMMENT'"/><xsl:with-param name="value" select="@FORMULA_COMMENT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'PARSED_TEXT'"/><xsl:with-param name="value" select="@PARSED_TEXT"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
