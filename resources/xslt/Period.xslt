<?xml version="1.0" encoding="UTF-8"?>
<!-- Reporting periods of the template's period type; the dates are copied as they stand (yyyymmdd). -->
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
          <FIELD attrname="ID_P" fieldtype="i8" required="true"/>
          <FIELD attrname="NAME_P" fieldtype="string" WIDTH="30" required="true"/>
          <FIELD attrname="BEGINDATE_P" fieldtype="date" required="true"/>
          <FIELD attrname="FINALDATE_P" fieldtype="date" required="true"/>
          <FIELD attrname="ID_PT" fieldtype="i8" required="true"/>
          <FIELD attrname="IS_LONG_TIME_STORE" fieldtype="i2"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TEMPLATE_ROOT/TEMPLATE_GSN/PERIOD_TYPE/PERIOD" mode="Period"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="Period">
    <ROW>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_P'"/><xsl:with-param name="value" select="@ID_P"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME_P'"/><xsl:with-param name="value" select="@NAME_P"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'BEGINDATE_P'"/><xsl:with-param name="value" select="@BEGINDATE_P"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'FINALDATE_P'"/><xsl:with-param name="value" select="@FINALDATE_P"/></xsl:call-template>
        <xsl:call-template name="id"><xsl:with-param name="name" select="'ID_PT'"/><xsl:with-param name="value" select="../@ID_PT"/></xsl:call-template>
        <xsl:call-template name="number"><xsl:with-param name="name" select="'IS_LONG_TIME_STORE'"/><xsl:with-param name="value" select="@IS_LONG_TIME_STORE"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
