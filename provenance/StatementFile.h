// The statement file beside a product: written at a good step's end (signed
// when a key is set up), taken away when a failed or stopped run left the
// products other than the statement says, and read back for showing and
// checking.
#pragma once

#include "Envelope.h"
#include "SigningKey.h"
#include "Statement.h"

#include <optional>
#include <string>

namespace kelt::provenance {

// The envelope's line for the statement, signed with the key when given.
std::string StatementFileText(const QJsonObject& statement, const Key* key);

// What the step end does: a good run of a step that makes products writes
// its statement (atomically) beside the main product; a failed one removes
// a statement whose products it changed. Empty, or the problem met.
std::string WriteStatementAtEnd(const flow::StepEnd& end);

// The product the statement of a step's end is kept beside: its first main
// product that was made, else its first product made; empty when none.
std::string StatementProduct(const flow::StepEnd& end);

struct LoadedStatement {
  std::string path;    // the statement file
  std::string product; // the product it was named after
  Envelope envelope;
  QJsonObject json;
  StatementView view;
  std::string project; // where the names are relative to
};

struct LoadResult {
  std::optional<LoadedStatement> statement;
  int status = 0;      // 1 damaged, 2 missing or foreign
  std::string problem; // the message for status 1 and 2
};

// FILE is the product or its statement.
LoadResult LoadStatement(const std::string& file);

} // namespace kelt::provenance
