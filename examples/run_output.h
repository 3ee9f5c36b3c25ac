// What every run command of the example host prints besides its figures.
#pragma once

#include <cstdint>
#include <string>

#include "frame/entry_table.h"
#include "testhost/recorded_message.h"
#include "testhost/recording_handler.h"

// "message 0x82fff0f9, error: a link weight's magnitude is below 1e-12": the
// code, the level and the stand-in catalogue's text (none for a code it lacks).
std::string message_line(const testhost::RecordedReport& report);

// Every report of the handler, one line each, then its debug texts.
void print_messages(const testhost::RecordingHandler& handler);

void print_times(double cpu, double elapsed);
// The processor and elapsed seconds of the instance's run (result codes 700 and 701), when it has them.
void print_result_times(GraphExtEntryTable* table, GraphExtInstance* instance);
