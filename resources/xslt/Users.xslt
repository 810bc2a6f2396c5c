<?xml version="1.0" encoding="UTF-8"?>
<!-- Responsible persons of a report: one record per USERS element of the report's description, its four attributes the fields. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" version="1.0" encoding="UTF-8" indent="no"/>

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
          <FIELD attrname="NAME" fieldtype="string" WIDTH="250" required="true"/>
          <FIELD attrname="DEPARTMENT" fieldtype="string" WIDTH="250"/>
          <FIELD attrname="PHONE" fieldtype="string" WIDTH="250" required="true"/>
          <FIELD attrname="EMAIL" fieldtype="string" WIDTH="250" required="true"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/REPORT_ROOT/REPORT/DESCRIPTION/USERS" mode="Users"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="*" mode="Users">
    <ROW>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'NAME'"/><xsl:with-param name="value" select="@NAME"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'DEPARTMENT'"/><xsl:with-param name="value" select="@DEPARTMENT"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'PHONE'"/><xsl:with-param name="value" select="@PHONE"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="name" select="'EMAIL'"/><xsl:with-param name="value" select="@EMAIL"/></xsl:call-template>
    </ROW>
  </xsl:template>

</xsl:stylesheet>
