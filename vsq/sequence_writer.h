// The whole sequence written: header, master track, voice table, then every track.
#pragma once

#include "sequence/conversion_settings.h"
#include "sequence/sequence.h"
#include "vsq/midi_file.h"
#include "vsq/output_file.h"

namespace quorvane {

// Writes the whole VSQ file of the sequence into file. Every failure abandons
// (throws ConversionAbandoned): the reader's stop or a deferred fault where
// the writing reaches it, a value the file cannot express, or a write that
// failed, with the file's first failure as the reason.
void WriteVsqSequence(const Sequence& sequence, OutputFile* file, const ConversionSettings& settings);

// The tempo changes and time signatures of the sequence as a table of master
// events; abandons on a value the master track cannot hold.
MasterEventTable MasterEvents(const Sequence& sequence);

}  // namespace quorvane
