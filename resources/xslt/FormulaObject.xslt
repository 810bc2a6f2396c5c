<?xml version="1.0" encoding="UTF-8"?>
<!-- Template objects every formula uses, numbered by ItemNumber; fields a kind does not have are -1. -->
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
          <FIELD attrname="ID_FL" fieldtype="i8" required="true"/>
          <FIELD attrname="ORDER_NUM" fieldtype="i4" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/UsedInFomulaObjectList/*" mode="FormulaObject"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="GraphReportItem" mode="FormulaObject">
    <ROW>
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
        <xsl:attribute name="TypeObject">0</xsl:attribute>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ItemNumber"/></xsl:call-template>
    </ROW>
  </xsl:template>

  <xsl:template match="RowReportItem" mode="FormulaObject">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@RowID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:attribute name="ID_DGP">-1</xsl:attribute>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:attribute name="ID_REF"><xsl:choose><xsl:when test="number(@HRPositionID) &gt; 0"><xsl:value-of select="floor(number(@HRPositionID))"/></xsl:when><xsl:otherwise>-1</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:attribute name="ID_UOM"><xsl:choose><xsl:when test="number(@UOMPositionID) &gt; 0"><xsl:value-of select="floor(number(@UOMPositionID))"/></xsl:when><xsl:otherwise>-1</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:attribute name="TypeObject">1</xsl:attribute>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ItemNumber"/></xsl:call-template>
    </ROW>
  </xsl:template>

  <xsl:template match="GraphCellReportItem" mode="FormulaObject">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DTABLE'"/><xsl:with-param name="value" select="@TableID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DTABLE'"/><xsl:with-param name="value" select="@TableNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DROW'"/><xsl:with-param name="value" select="@RowID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DROW'"/><xsl:with-param name="value" select="@RowNumber"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_DGP'"/><xsl:with-param name="value" select="@GraphID"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'NUMBER_DGP'"/><xsl:with-param name="value" select="@GraphNumber"/></xsl:call-template>
        <xsl:attribute name="ID_REF"><xsl:choose><xsl:when test="number(@HRPositionID) &gt; 0"><xsl:value-of select="floor(number(@HRPositionID))"/></xsl:when><xsl:otherwise>-1</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@HRCode"/></xsl:call-template>
        <xsl:attribute name="ID_UOM"><xsl:choose><xsl:when test="number(@UOMPositionID) &gt; 0"><xsl:value-of select="floor(number(@UOMPositionID))"/></xsl:when><xsl:otherwise>-1</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_UOM'"/><xsl:with-param name="value" select="@UOMCode"/></xsl:call-template>
        <xsl:attribute name="TypeObject">2</xsl:attribute>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ORDER_NUM'"/><xsl:with-param name="value" select="@ItemNumber"/></xsl:call-template>
    </ROW>
  </xsl:template>

  <xsl:template match="*" mode="FormulaObject"/>

</xsl:stylesheet>
