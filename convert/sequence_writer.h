// The whole sequence written: header, master track, voice table, then every track.
#pragma once

#include "convert/conversion.h"
#include "convert/document_access.h"
#include "convert/track_context.h"
#include "convert/vocabulary.h"
#include "vsq/midi_file.h"
#include "vsq/output_file.h"

namespace quorvane {

// Writes the whole VSQ file into file; false when a write failed. Abandons
// (throws ConversionAbandoned) when the document lacks what is needed or holds
// values the file cannot express. The root element decides the revision.
bool WriteVsqSequence(SequenceDocument* document, OutputFile* file, const ConversionSettings& settings);

// Reads the tempo changes and time signatures of the master track into a table.
MasterEventTable ReadMasterEvents(const Node& master, const Vocabulary& names);

// Reads the voice table; a later voice with the same key replaces the earlier one.
VoiceTable ReadVoiceTable(const Node& voice_table, const Vocabulary& names);

}  // namespace quorvane
