<?xml version="1.0" encoding="UTF-8"?>
<!-- Template identity: one record from TEMPLATE_GSN/DESCRIPTION. -->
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
          <FIELD attrname="ID_FT" fieldtype="i8"/>
          <FIELD attrname="INDEX_FT" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="NAME_FT" fieldtype="string" WIDTH="4000"/>
          <FIELD attrname="OKUD_FT" fieldtype="string" WIDTH="50"/>
          <FIELD attrname="ID_ESNT" fieldtype="i8"/>
          <FIELD attrname="ID_PT" fieldtype="i8"/>
          <FIELD attrname="ID_REFLST" fieldtype="i8"/>
          <FIELD attrname="IS_HAVE_DETAIL" fieldtype="i2"/>
          <FIELD attrname="INDEX_TEMPLATE" fieldtype="string" WIDTH="255" required="true"/>
          <FIELD attrname="VER_NUMBER" fieldtype="i4"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/DESCRIPTION[1]" mode="FormTemplate"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="FormTemplate">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FT'"/><xsl:with-param name="value" select="@ID_FT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'INDEX_FT'"/><xsl:with-param name="value" select="@INDEX_FT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_FT'"/><xsl:with-param name="value" select="@NAME_FT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'OKUD_FT'"/><xsl:with-param name="value" select="@OKUD_FT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_ESNT'"/><xsl:with-param name="value" select="@ID_ESNT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_PT'"/><xsl:with-param name="value" select="@ID_PT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_REFLST'"/><xsl:with-param name="value" select="@ID_REFLST"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'IS_HAVE_DETAIL'"/><xsl:with-param name="value" select="@IS_HAVE_DETAIL"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'INDEX_TEMPLATE'"/><xsl:with-param name="value" select="@INDEX_TEMPLATE"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'VER_NUMBER'"/><xsl:with-param name="value" select="@VER_NUMBER"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
