<?xml version="1.0" encoding="UTF-8"?>
<!-- The receiving centre's ticket (TicketRoot) as one record: the attributes of DocInfo and
     ContactInfo. Date-times become data-packet date-times (yyyymmddThh:mm:ss000, the zone and
     the fraction of a second dropped); FinalResultAsBoolean is DocInfo/@Accepted = "1" when the
     ticket carries that attribute, otherwise whether the result reads "Принят в обработку". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" version="1.0" encoding="UTF-8" indent="no"/>

  <xsl:template name="text">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <xsl:attribute name="{$name}"><xsl:value-of select="$value"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template name="dateTime">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string-length($value) &gt;= 19 and substring($value, 11, 1) = 'T'">
      <xsl:attribute name="{$name}">
        <xsl:value-of select="concat(substring($value, 1, 4), substring($value, 6, 2), substring($value, 9, 2), 'T', substring($value, 12, 8), '000')"/>
      </xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template match="/">
    <DATAPACKET Version="2.0">
      <METADATA>
        <FIELDS>
          <FIELD attrname="IndexForm" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="DetalizationValue" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="PeriodName" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="CodeESN" fieldtype="string" WIDTH="12"/>
          <FIELD attrname="FinalResult" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="ExtendedInfo" fieldtype="string" WIDTH="4000"/>
          <FIELD attrname="OrganizationName" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="ContactPhone" fieldtype="string" WIDTH="255"/>
          <FIELD attrname="ProcessDate" fieldtype="dateTime"/>
          <FIELD attrname="ReceiveDate" fieldtype="dateTime"/>
          <FIELD attrname="FinalResultAsBoolean" fieldtype="boolean"/>
        </FIELDS>
        <PARAMS/>
      </METADATA>
      <ROWDATA>
        <xsl:apply-templates select="/TicketRoot/DocInfo"/>
      </ROWDATA>
    </DATAPACKET>
  </xsl:template>

  <xsl:template match="DocInfo">
    <xsl:variable name="contact" select="../ContactInfo"/>
    <ROW>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'IndexForm'"/><xsl:with-param name="value" select="@IndexForm"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'DetalizationValue'"/><xsl:with-param name="value" select="@DetalizationValue"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'PeriodName'"/><xsl:with-param name="value" select="@PeriodName"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'CodeESN'"/><xsl:with-param name="value" select="@CodeESN"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'FinalResult'"/><xsl:with-param name="value" select="@FinalResult"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'ExtendedInfo'"/><xsl:with-param name="value" select="@ExtendedInfo"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'OrganizationName'"/><xsl:with-param name="value" select="$contact/@OrganizationName"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="name" select="'ContactPhone'"/><xsl:with-param name="value" select="$contact/@ContactPhone"/></xsl:call-template>
      <xsl:call-template name="dateTime"><xsl:with-param name="name" select="'ProcessDate'"/><xsl:with-param name="value" select="string(@ProcessDate)"/></xsl:call-template>
      <xsl:call-template name="dateTime"><xsl:with-param name="name" select="'ReceiveDate'"/><xsl:with-param name="value" select="string(@ReceiveDate)"/></xsl:call-template>
      <xsl:attribute name="FinalResultAsBoolean">
        <xsl:choose>
          <xsl:when test="@Accepted = '1'">TRUE</xsl:when>
          <xsl:when test="string(@Accepted) != ''">FALSE</xsl:when>
          <xsl:when test="@FinalResult = 'Принят в обработку'">TRUE</xsl:when>
          <xsl:otherwise>FALSE</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
    </ROW>
  </xsl:template>
</xsl:stylesheet>
