// The sequence as a whole: header, master track, voice table, then every track.
#pragma once

#include "convert/conversion.h"
#include "convert/document_access.h"
#include "convert/track_context.h"
#include "vsq/midi_file.h"
#include "vsq/output_file.h"

namespace quorvane {

// Writes the whole VSQ file into file; false when a write failed. Abandons
// (throws ConversionAbandoned) when the document lacks what is needed or holds
// values the file cannot express.
bool WriteVsqSequence(SequenceDocument* document, OutputFile* file, const ConversionSettings& settings);

// Reads the tempo changes and time signatures of masterTrack into a table.
MasterEventTable ReadMasterEvents(const Node& master);

// Reads vVoiceTable; a later voice with the same key replaces the earlier one.
VoiceTable ReadVoiceTable(const Node& voice_table);

}  // namespace quorvane
