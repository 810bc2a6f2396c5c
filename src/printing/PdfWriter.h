#pragma once

#include <string>

#include "printing/PageLayout.h"

namespace ovidat::printing {

// The printed pages as a PDF document (cairo), the same pages the printer gets.
std::string writePdf(const PrintLayout& layout);

}  // namespace ovidat::printing
