#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// Fixtures the fuzz targets read once: the templates of tests/data.
namespace ovidat::fuzz {

inline std::string readTestData(const std::string& relative)
{
    std::ifstream in(std::string(OVIDAT_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) throw std::runtime_error("fuzz fixture missing: " + relative);
    return text.str();
}

}  // namespace ovidat::fuzz
