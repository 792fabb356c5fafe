#pragma once
// What a host tells the live view and the publisher about the run, read from the
// program's state on the host's own (UI) thread: the columns with their units and the
// analyzer's identity.

#include <string>
#include <vector>

#include "remote/run_model.h"
#include "state/state.h"

namespace remote {

/// The logged values' names (as the data table heads them) and units, in list order.
std::vector<Column> ColumnsOf(const state::State& s);
/// "VARO4 serial 123456, firmware 1.23" of the analyzer found; "" before one is.
std::string AnalyzerOf(const state::VaroxIdentity& v);

}  // namespace remote
