<?xml version="1.0" encoding="UTF-8"?>
<!-- The graphs or rows every formula is applied to, with the filter operation code. -->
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
          <FIELD attrname="ExprNumber" fieldtype="i4"/>
          <FIELD attrname="Operation" fieldtype="i2"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/FilterList/*" mode="FormulaFilter"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <!-- A graph the formula is applied to. -->
  <xsl:template match="FilterList/GraphReportItem" mode="FormulaFilter">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:attribute name="ID_DROW">-1</xsl:attribute>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DGP'"/><xsl:with-param name="value" select="@GraphID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:attribute name="ID_REF">-1</xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:attribute name="ID_UOM">-1</xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:attribute name="ExprNumber">-1</xsl:attribute>
        <xsl:attribute name="Operation">-1</xsl:attribute>
    </ROW>
  </xsl:template>

  <!-- A row included directly. -->
  <xsl:template match="FilterList/RowReportItem" mode="FormulaFilter">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@RowID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:attribute name="ID_DGP">-1</xsl:attribute>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@HRPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_UOM'"/><xsl:with-param name="value" select="@UOMPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:attribute name="ExprNumber">-1</xsl:attribute>
        <xsl:attribute name="Operation">0</xsl:attribute>
    </ROW>
  </xsl:template>

  <!-- Rows of a filter operation: 1 includes a branch ("ttTree"), 2 excludes a position, 3 (nested) excludes a branch. -->
  <xsl:template match="FilterExpression/RowReportItem" mode="FormulaFilter">
    <xsl:variable name="operation">
      <xsl:choose>
        <xsl:when test="parent::FilterExpression/parent::FilterExpression">3</xsl:when>
        <xsl:when test="../@Operation = 'ttTree'">1</xsl:when>
        <xsl:otherwise>2</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@RowID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:attribute name="ID_DGP">-1</xsl:attribute>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@HRPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_UOM'"/><xsl:with-param name="value" select="@UOMPositionID"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ExprNumber'"/><xsl:with-param name="value" select="../@ExprNumber"/></xsl:call-template>
        <xsl:attribute name="Operation"><xsl:value-of select="$operation"/></xsl:attribute>
    </ROW>
  </xsl:template>

  <xsl:template match="FilterExpression" mode="FormulaFilter">
    <xsl:apply-templates select="*" mode="FormulaFilter"/>
  </xsl:template>

  <xsl:template match="*" mode="FormulaFilter"/>

</xsl:stylesheet>
