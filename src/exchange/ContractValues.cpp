/*
 * Builds and reads the named parameters of contract messages. Each builder sets one member of a
 * wire::Value, and that member decides what kind_case() reports. addParameter appends a name and
 * value pair. findParameter searches by exact name, and requireValue adds checks that the
 * parameter is present and of the expected kind. isSessionToken checks the token format only.
 */
#include "exchange/ContractValues.h"

#include "common/Errors.h"

namespace ovidat::exchange {

wire::Value stringValue(std::string text)
{
    wire::Value value;
    // Setting a member selects that kind, and requireValue compares against exactly this kind.
    value.set_string_value(std::move(text));
    return value;
}

wire::Value integerValue(std::int32_t number)
{
    wire::Value value;
    value.set_integer_value(number);
    return value;
}

wire::Value int64Value(std::int64_t number)
{
    wire::Value value;
    value.set_int64_value(number);
    return value;
}

wire::Value booleanValue(bool flag)
{
    wire::Value value;
    value.set_boolean_value(flag);
    return value;
}

wire::Value dateTimeValue(ContractDateTime time)
{
    wire::Value value;
    // Only the millisecond count is sent, with no zone. For example, 1970-01-01T00:00:01 is sent
    // as 1000.
    value.set_date_time_value(time.time_since_epoch().count());
    return value;
}

wire::Value binaryValue(std::string bytes)
{
    wire::Value value;
    value.set_binary_value(std::move(bytes));
    return value;
}

void addParameter(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters, std::string_view name,
                  wire::Value value)
{
    // Names are not checked for duplicates. A second parameter with an existing name is appended,
    // but lookups keep finding the first one.
    wire::Parameter* parameter = parameters.Add();
    parameter->set_name(std::string(name));
    *parameter->mutable_value() = std::move(value);
}

const wire::Parameter* findParameter(const google::protobuf::RepeatedPtrField<wire::Parameter>& parameters,
                                     std::string_view name)
{
    // This is a linear search that returns the first parameter whose name matches exactly,
    // including letter case.
    for (const auto& parameter : parameters)
        if (parameter.name() == name) return &parameter;
    return nullptr;
}

wire::Parameter* findParameter(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters, std::string_view name)
{
    for (auto& parameter : parameters)
        if (parameter.name() == name) return &parameter;
    return nullptr;
}

const wire::Value& requireValue(const google::protobuf::RepeatedPtrField<wire::Parameter>& parameters,
                                std::string_view name, wire::Value::KindCase kind)
{
    const wire::Parameter* parameter = findParameter(parameters, name);
    // A missing parameter and a parameter of the wrong kind give different messages, and both name
    // the parameter.
    if (parameter == nullptr) throw Error("Parameter \"" + std::string(name) + "\" is missing");
    if (parameter->value().kind_case() != kind)
        throw Error("Parameter \"" + std::string(name) + "\" has an unexpected type");
    return parameter->value();
}

wire::Value& requireValue(google::protobuf::RepeatedPtrField<wire::Parameter>& parameters, std::string_view name,
                          wire::Value::KindCase kind)
{
    // The non-const overload reuses the const checks. The const_cast only undoes constness that
    // was added on the line above.
    const auto& constParameters = parameters;
    const wire::Value& value = requireValue(constParameters, name, kind);
    return const_cast<wire::Value&>(value);
}

bool isSessionToken(std::string_view token)
{
    // Exactly 32 characters are required, and uppercase hex is rejected. For example, 32 copies of
    // 'a' pass, while "ABCDEF..." or 31 digits fail.
    if (token.size() != 32) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace ovidat::exchange
