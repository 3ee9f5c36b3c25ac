// What every run command of the example host prints besides its figures.
#pragma once

#include <cstdint>
#include <string>

#include "frame/entry_table.h"
#include "testhost/recorded_message.h"
#include "testhost/recording_handler.h"

// "0x803fc002 (out of memory)": a code as every line of the example host
// prints it, with the stand-in catalogue's text beside it when it has one.
std::string code_text(int32_t code);

// A result status as printed: the number (0, 7, -2), or, when the status
// holds a code (a reach work record's 0x803fc002), the code with its text.
std::string status_text(int32_t status);

// "message 0x82fff0f9, error: a link weight's magnitude is below 1e-12": the
// code, the level and the stand-in catalogue's text (none for a code it lacks).
std::string message_line(const testhost::RecordedReport& report);

// A run's code as printed: with the catalogue's text beside it,
// "0x803fc003 (a bad argument, ...)", unless the run sent a message of that
// code, whose line carries the text.
std::string run_code(int32_t code, const testhost::RecordingHandler& handler);

// Every report of the handler, one line each, then its debug texts.
void print_messages(const testhost::RecordingHandler& handler);

void print_times(double cpu, double elapsed);
// The processor and elapsed seconds of the instance's run (result codes 700 and 701), when it has them.
void print_result_times(GraphExtEntryTable* table, GraphExtInstance* instance);
