<?xml version="1.0" encoding="UTF-8"?>
<!-- The description of a report: one record from REPORT_ROOT/REPORT/DESCRIPTION. ID_REF is
     carried as text: a position identifier may have up to 38 digits. -->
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
          <FIELD attrname="APP_VER" fieldtype="string" WIDTH="15" required="true"/>
          <FIELD attrname="DB_VER" fieldtype="i4" required="true"/>
          <FIELD attrname="FT_VER" fieldtype="i4" required="true"/>
          <FIELD attrname="COMMENT" fieldtype="string" WIDTH="1000"/>
          <FIELD attrname="ID_REF" fieldtype="string" WIDTH="38"/>
          <FIELD attrname="ID_FT" fieldtype="i8" required="true"/>
          <FIELD attrname="ID_P" fieldtype="i8" required="true"/>
          <FIELD attrname="CODE_ESN" fieldtype="string" WIDTH="15" required="true"/>
          <FIELD attrname="NAME_ESN" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="HASH_FT" fieldtype="string"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/REPORT_ROOT/REPORT/DESCRIPTION" mode="DescriptionReport"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="DescriptionReport">
    <ROW>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'APP_VER'"/><xsl:with-param name="value" select="@APP_VER"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'DB_VER'"/><xsl:with-param name="value" select="@DB_VER"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'FT_VER'"/><xsl:with-param name="value" select="@FT_VER"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'COMMENT'"/><xsl:with-param name="value" select="@COMMENT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'ID_REF'"/><xsl:with-param name="value" select="@ID_REF"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_FT'"/><xsl:with-param name="value" select="@ID_FT"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_P'"/><xsl:with-param name="value" select="@ID_P"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'CODE_ESN'"/><xsl:with-param name="value" select="@CODE_ESN"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_ESN'"/><xsl:with-param name="value" select="@NAME_ESN"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'HASH_FT'"/><xsl:with-param name="value" select="@HASH_FT"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
