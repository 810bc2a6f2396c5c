#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/ServiceContract.pb.h"

// Building and reading the named parameters of requests and results.
namespace ovidat::exchange {

// A DateTime of the contract: milliseconds since 1970-01-01T00:00:00 of the
// clock the operation names (UTC or the centre's wall clock).
using ContractDateTime = std::chrono::sys_time<std::chrono::milliseconds>;

wire::Value stringValue(std::string text);
wire::Value integerValue(std::int32_t number);
wire::Value int64Value(std::int64_t number);
wire::Value booleanValue(bool value);
wire::Value dateTimeValue(ContractDateTime value);
wire::Value binaryValue(std::string bytes);

void addParameter(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters, std::string_view name,
                  wire::Value value);

// The parameter of that name, or nullptr.
const wire::Parameter* findParameter(const google::protobuf::RepeatedPtrField<wire::Parameter>& parameters,
                                     std::string_view name);
wire::Parameter* findParameter(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters,
                               std::string_view name);

// The value of the named parameter of the expected kind; raises ovidat::Error
// naming the parameter when it is absent or of another kind.
const wire::Value& requireValue(const google::protobuf::RepeatedPtrField<wire::Parameter>& parameters,
                                std::string_view name, wire::Value::KindCase kind);
wire::Value& requireValue(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters, std::string_view name,
                          wire::Value::KindCase kind);

// A session token: 32 lowercase hexadecimal digits.
bool isSessionToken(std::string_view token);

}  // namespace ovidat::exchange
