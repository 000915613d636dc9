#pragma once

namespace pickora {

class KeyValueStore;

// The stores start-up opens; they stay open for the life of the process. Null until start-up
// has opened them (and in the screen tests, until a test puts its own in place).
struct AppStores {
    KeyValueStore* queries = nullptr;         // the query layer's single queries
    KeyValueStore* infiniteQueries = nullptr; // the query layer's paged queries
    KeyValueStore* config = nullptr;          // the settings store
};
AppStores& appStores();

} // namespace pickora
