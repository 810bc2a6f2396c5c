#pragma once

#include "common/Errors.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::templates {

// A template document that cannot be turned into the template objects.
class TemplateBuildError : public Error {
public:
    using Error::Error;
};

// Deepest nesting of graphs and of reference positions that any loader accepts;
// a top-level graph or root position is at level 1.
inline constexpr int kMaxTreeDepth = 256;

// The rules every loader applies to a template before anything walks its trees, so
// that every walk from the roots ends and stays within kMaxTreeDepth levels. Raises
// TemplateBuildError for a graph identifier (ID_DGP) repeated within a table, a
// position identifier (ID_REF) repeated within a reference list, and a graph or
// position nested deeper than kMaxTreeDepth. Records whose parent chain closes into a
// cycle are not reachable from the roots and are left alone, as are absent or
// non-positive identifiers.
void CheckTemplateStructure(const TemplateDatasets& data);

// The stricter check of a template taken in as a file: raises TemplateBuildError naming
// the first identifying attribute that is absent or not valid (the form's ID_FT, INDEX_FT
// and NAME_FT; the ids and numbers of parts, tables, rows, graphs, reference lists,
// positions and units; the kind of every row).
void CheckTemplateAttributes(const TemplateDatasets& data);

}  // namespace ovidat::templates
