// One small song holding every element the conversion requires, in both revisions.
#pragma once

namespace quorvane::testing {

// The same song in both revisions, element for element, each value unique
// where a case must find it: a tempo, a time signature, a voice, a track with
// one part, its singer, two controller points (an mCtrl and an sCtrl in vsq3)
// and one note with an opening and a vibrato.
inline constexpr char kCompleteSong3[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vsq3 xmlns="http://example.com/vsq3/">
<vVoiceTable><vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice></vVoiceTable>
<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>
<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>
<tempo><posTick>0</posTick><bpm>12000</bpm></tempo></masterTrack>
<vsTrack><trackName>T</trackName>
<musicalPart><posTick>1920</posTick><playTime>3840</playTime>
<singer><posTick>1</posTick><vBS>0</vBS><vPC>0</vPC></singer>
<mCtrl><posTick>2</posTick><attr id="DYN">64</attr></mCtrl>
<sCtrl><posTick>3</posTick><attr id="POR">60</attr></sCtrl>
<note><posTick>4</posTick><durTick>480</durTick><noteNum>60</noteNum><velocity>90</velocity><lyric>a</lyric><phnms>a</phnms>
<noteStyle><attr id="accent">50</attr><attr id="opening">127</attr><attr id="vibLen">50</attr><attr id="vibType">1</attr>
<seqAttr id="vibDep"><elem><posNrm>0</posNrm><elv>64</elv></elem><elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>
<seqAttr id="vibRate"><elem><posNrm>0</posNrm><elv>50</elv></elem></seqAttr></noteStyle></note>
</musicalPart></vsTrack>
</vsq3>
)";

inline constexpr char kCompleteSong4[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vsq4 xmlns="http://example.com/vsq4/">
<vVoiceTable><vVoice><bs>0</bs><pc>0</pc><id>BCNFCY43LB2LZCD4</id><name>V0</name><vPrm2/><id2/></vVoice></vVoiceTable>
<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>
<timeSig><m>0</m><nu>4</nu><de>4</de></timeSig>
<tempo><t>0</t><v>12000</v></tempo></masterTrack>
<vsTrack><tNo>0</tNo><name>T</name>
<vsPart><t>1920</t><playTime>3840</playTime><plane>0</plane>
<singer><t>1</t><bs>0</bs><pc>0</pc></singer>
<cc><t>2</t><v id="D">64</v></cc>
<cc><t>3</t><v id="T">60</v></cc>
<note><t>4</t><dur>480</dur><n>60</n><v>90</v><y>a</y><p>a</p>
<nStyle><v id="accent">50</v><v id="opening">127</v><v id="vibLen">50</v><v id="vibType">1</v>
<seq id="vibDep"><cc><p>0</p><v>64</v></cc><cc><p>32768</p><v>80</v></cc></seq>
<seq id="vibRate"><cc><p>0</p><v>50</v></cc></seq></nStyle></note>
</vsPart></vsTrack>
<monoTrack/><stTrack/>
</vsq4>
)";

}  // namespace quorvane::testing
