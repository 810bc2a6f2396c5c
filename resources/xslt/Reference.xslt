<?xml version="1.0" encoding="UTF-8"?>
<!-- Positions of every reference list, each with the id of its list; ID_PARENT_REF is -1 for a root. -->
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
          <FIELD attrname="ID_REF" fieldtype="i8"/>
          <FIELD attrname="ID_PARENT_REF" fieldtype="i8"/>
          <FIELD attrname="CODE_REF" fieldtype="string" WIDTH="15"/>
          <FIELD attrname="NAME_REF" fieldtype="string" WIDTH="500"/>
          <FIELD attrname="IS_FULL_RESULT" fieldtype="i2"/>
          <FIELD attrname="ID_REFLST" fieldtype="i8"/>
          <FIELD attrname="ISLEAF" fieldtype="i2" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/REFERENCES/row/REFERENCE_POSITIONS/row" mode="Reference"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="Reference">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@ID_REF"/></xsl:call-template>
        <xsl:attribute name="ID_PARENT_REF"><xsl:choose><xsl:when test="string(number(@ID_PARENT_REF)) != 'NaN'"><xsl:value-of select="floor(number(@ID_PARENT_REF))"/></xsl:when><xsl:otherwise>-1</xsl:otherwise></xsl:choose></xsl:attribute>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_REF'"/><xsl:with-param name="value" select="@CODE_REF"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_REF'"/><xsl:with-param name="value" select="@NAME_REF"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'IS_FULL_RESULT'"/><xsl:with-param name="value" select="@IS_FULL_RESULT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REFLST'"/><xsl:with-param name="value" select="ancestor::row[parent::REFERENCES][1]/@ID_REFLST"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'ISLEAF'"/><xsl:with-param name="value" select="@ISLEAF"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
