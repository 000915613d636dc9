#pragma once

#include <string>

// `pickora-cli gif [--json] QUERY`: the addresses the GIF tab would show for QUERY (the first
// page of Tenor, then of Giphy; featured and trending for the empty QUERY). Returns the exit
// status: 0, or 1 when a service failed (its failure on one line of standard error).
int gifCommand(bool json, const std::u16string& query);
