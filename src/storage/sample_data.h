#pragma once
namespace tempiro {
class Db;
// The example scenario written into a database that holds none, whole or
// not at all; false when it could not be written.
bool write_sample_scenario(Db& db);
// The three example sequences, written only when there are no sequences.
void write_sample_sequences(Db& db);
} // namespace tempiro
