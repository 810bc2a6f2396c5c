<?xml version="1.0" encoding="UTF-8"?>
<!-- Arguments of every step of every formula: side 0 (left) and 1 (right), the argument kind as its code. -->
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

  <!-- Argument kind of an ArgType name; $other for any other name. -->
  <xsl:template name="argument-type-code">
    <xsl:param name="value"/>
    <xsl:param name="other" select="-1"/>
    <xsl:choose>
      <xsl:when test="$value = 'atUndefined'">0</xsl:when>
      <xsl:when test="$value = 'atNumber'">1</xsl:when>
      <xsl:when test="$value = 'atConst'">2</xsl:when>
      <xsl:when test="$value = 'atTemplateObject'">3</xsl:when>
      <xsl:when test="$value = 'atBoolean'">4</xsl:when>
      <xsl:when test="$value = 'atCalculatedNumber'">5</xsl:when>
      <xsl:otherwise><xsl:value-of select="$other"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <DATAPACKET Version="2.0">
      <METADATA>
        <FIELDS>
          <FIELD attrname="ID_FL" fieldtype="i8" required="true"/>
          <FIELD attrname="ExprNumber" fieldtype="i4" required="true"/>
          <FIELD attrname="TYPE_ARGUMENT" fieldtype="i2" required="true"/>
          <FIELD attrname="NumberArgValue" fieldtype="string" WIDTH="38"/>
          <FIELD attrname="ResultCalculatedInExpr" fieldtype="i4"/>
          <FIELD attrname="ID_DTABLE" fieldtype="i8" required="true"/>
          <FIELD attrname="NUMBER_DTABLE" fieldtype="i4" required="true"/>
          <FIELD attrname="ID_DROW" fieldtype="i8"/>
          <FIELD attrname="NUMBER_DROW" fieldtype="i4"/>
          <FIELD attrname="ID_DGP" fieldtype="i8"/>
          <FIELD attrname="NUMBER_DGP" fieldtype="i4"/>
          <FIELD attrname="ID_REF" fieldtype="i8"/>
          <FIELD attrname="CODE_REF" fieldtype="string" WIDTH="15"/>
          <FIELD attrname="ID_UOM" fieldtype="i8"/>
          <FIELD attrname="CODE_UOM" fieldtype="string" WIDTH="40"/>
          <FIELD attrname="TypeObject" fieldtype="i2"/>
          <FIELD attrname="SIDE_ARGUMENT" fieldtype="i2"/>
          <FIELD attrname="ID_REF_DET" fieldtype="i8"/>
          <FIELD attrname="CODE_REF_DET" fieldtype="string" WIDTH="15"/>
          <FIELD attrname="ORDER_NUM" fieldtype="i4" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/ExpressionList/row/LeftArgItem | /TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/ExpressionList/row/RightArgItem" mode="FormulaArgument"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <!-- One record per item of a side, one record for a side without an item. -->
  <xsl:template match="LeftArgItem | RightArgItem" mode="FormulaArgument">
    <xsl:variable name="items" select="GraphReportItem | RowReportItem | GraphCellReportItem"/>
    <xsl:choose>
      <xsl:when test="$items">
        <xsl:apply-templates select="$items" mode="FormulaArgumentItem"/>
      </xsl:when>
      <xsl:otherwise>
        <ROW>
          <xsl:call-template name="side"><xsl:with-param name="side" select="."/></xsl:call-template>
          <xsl:attribute name="TypeObject">-1</xsl:attribute>
        </ROW>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="*" mode="FormulaArgumentItem">
    <ROW>
      <xsl:call-template name="side"><xsl:with-param name="side" select=".."/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@RowID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DGP'"/><xsl:with-param name="value" select="@GraphID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@HRPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_UOM'"/><xsl:with-param name="value" select="@UOMPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:attribute name="TypeObject"><xsl:choose><xsl:when test="self::GraphReportItem">0</xsl:when><xsl:when test="self::RowReportItem">1</xsl:when><xsl:otherwise>2</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF_DET'"/><xsl:with-param name="value" select="@DTPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF_DET'"/><xsl:with-param name="value" select="@DTCode"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ItemNumber"/></xsl:call-template>
    </ROW>
  </xsl:template>

  <!-- The fields a record takes from its side and step. -->
  <xsl:template name="side">
    <xsl:param name="side"/>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="$side/ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ExprNumber'"/><xsl:with-param name="value" select="$side/../@ExprNumber"/></xsl:call-template>
        <xsl:attribute name="TYPE_ARGUMENT"><xsl:call-template name="argument-type-code"><xsl:with-param name="value" select="string($side/@ArgType)"/><xsl:with-param name="other" select="-1 + number(local-name($side) = 'RightArgItem')"/></xsl:call-template></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NumberArgValue'"/><xsl:with-param name="value" select="$side/@NumberArgValue"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ResultCalculatedInExpr'"/><xsl:with-param name="value" select="$side/@ResultCalculatedInExpr"/></xsl:call-template>
        <xsl:attribute name="SIDE_ARGUMENT"><xsl:value-of select="number(local-name($side) = 'RightArgItem')"/></xsl:attribute>
  </xsl:template>

</xsl:stylesheet>
