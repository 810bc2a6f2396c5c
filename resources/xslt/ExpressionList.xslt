<?xml version="1.0" encoding="UTF-8"?>
<!-- Steps of every formula; Operation as its code. -->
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

  <!-- Operation code of an operation name; -1 for any other name. -->
  <xsl:template name="operation-code">
    <xsl:param name="value"/>
    <xsl:param name="other" select="-1"/>
    <xsl:choose>
      <xsl:when test="$value = 'ttMul'">0</xsl:when>
      <xsl:when test="$value = 'ttDiv'">1</xsl:when>
      <xsl:when test="$value = 'ttPlus'">2</xsl:when>
      <xsl:when test="$value = 'ttMinus'">3</xsl:when>
      <xsl:when test="$value = 'ttGreater'">4</xsl:when>
      <xsl:when test="$value = 'ttEquGreater'">5</xsl:when>
      <xsl:when test="$value = 'ttLess'">6</xsl:when>
      <xsl:when test="$value = 'ttEquLess'">7</xsl:when>
      <xsl:when test="$value = 'ttEqu'">8</xsl:when>
      <xsl:when test="$value = 'ttNotEqu'">9</xsl:when>
      <xsl:when test="$value = 'ttAnd'">10</xsl:when>
      <xsl:when test="$value = 'ttOr'">11</xsl:when>
      <xsl:when test="$value = 'ttEquivalence'">12</xsl:when>
      <xsl:when test="$value = 'ttImplication'">13</xsl:when>
      <xsl:when test="$value = 'ttNot'">14</xsl:when>
      <xsl:when test="$value = 'ttTree'">15</xsl:when>
      <xsl:when test="$value = 'ttRound'">16</xsl:when>
      <xsl:otherwise><xsl:value-of select="$other"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <DATAPACKET Version="2.0">
      <METADATA>
        <FIELDS>
          <FIELD attrname="ID_FL" fieldtype="i8" required="true"/>
          <FIELD attrname="ExprNumber" fieldtype="i4" required="true"/>
          <FIELD attrname="Operation" fieldtype="i2" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/FORMULA_ROOT/FORMULAS/row/DETAILS/ExpressionList/row" mode="ExpressionList"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="ExpressionList">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FL'"/><xsl:with-param name="value" select="ancestor::row[parent::FORMULAS][1]/@ID_FL"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ExprNumber'"/><xsl:with-param name="value" select="@ExprNumber"/></xsl:call-template>
        <xsl:attribute name="Operation"><xsl:call-template name="operation-code"><xsl:with-param name="value" select="string(@Operation)"/></xsl:call-template></xsl:attribute>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
