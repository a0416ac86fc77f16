#pragma once
namespace tempiro {
class Db;
// The example scenario written into a database that holds none.
void write_sample_scenario(Db& db);
// The three example sequences, written only when there are no sequences.
void write_sample_sequences(Db& db);
} // namespace tempiro
