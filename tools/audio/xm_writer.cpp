#include "tools/audio/xm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace xm {
namespace {

class Out {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // A fixed-size text field, padded with zeros (or spaces where the format's
  // trackers expect them).
  void Text(const std::string& s, std::size_t size, char pad = '\0') {
    for (std::size_t i = 0; i < size; ++i) U8(i < s.size() ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(pad));
  }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

std::vector<std::uint8_t> PackPattern(const Pattern& p) {
  std::vector<std::uint8_t> data;
  for (const Cell& c : p.cells) {
    std::uint8_t mask = 0x80;
    if (c.note) mask |= 0x01;
    if (c.instrument) mask |= 0x02;
    if (c.volume) mask |= 0x04;
    if (c.effect) mask |= 0x08;
    if (c.param) mask |= 0x10;
    data.push_back(mask);
    if (c.note) data.push_back(c.note);
    if (c.instrument) data.push_back(c.instrument);
    if (c.volume) data.push_back(c.volume);
    if (c.effect) data.push_back(c.effect);
    if (c.param) data.push_back(c.param);
  }
  return data;
}

}  // namespace

std::vector<std::uint8_t> Write(const Module& m) {
  if (m.orders.empty() || m.orders.size() > 256) throw std::runtime_error("xm: 1 to 256 orders");
  if (m.patterns.empty() || m.instruments.empty()) throw std::runtime_error("xm: no patterns or instruments");
  Out o;
  o.Text("Extended Module: ", 17);
  o.Text(m.name, 20, ' ');
  o.U8(0x1A);
  o.Text("Grimvale generator", 20, ' ');
  o.U16(0x0104);
  o.U32(276);  // header size, counted from this field
  o.U16(static_cast<unsigned>(m.orders.size()));
  o.U16(0);  // restart position: the song loops to its start
  o.U16(static_cast<unsigned>(m.channels));
  o.U16(static_cast<unsigned>(m.patterns.size()));
  o.U16(static_cast<unsigned>(m.instruments.size()));
  o.U16(1);  // linear frequency table
  o.U16(static_cast<unsigned>(m.tempo));
  o.U16(static_cast<unsigned>(m.bpm));
  for (std::size_t i = 0; i < 256; ++i) o.U8(i < m.orders.size() ? m.orders[i] : 0);

  for (const Pattern& p : m.patterns) {
    if (p.channels != m.channels) throw std::runtime_error("xm: pattern channel count");
    const std::vector<std::uint8_t> packed = PackPattern(p);
    o.U32(9);  // pattern header length
    o.U8(0);   // packing type
    o.U16(static_cast<unsigned>(p.rows));
    o.U16(static_cast<unsigned>(packed.size()));
    o.bytes.insert(o.bytes.end(), packed.begin(), packed.end());
  }

  for (const Instrument& ins : m.instruments) {
    o.U32(263);  // instrument header size
    o.Text(ins.name, 22);
    o.U8(0);  // type
    o.U16(1);  // one sample
    o.U32(40);  // sample header size
    o.Zeros(96);  // every note plays sample 0
    const auto& env = ins.volume.points;
    for (std::size_t i = 0; i < 12; ++i) {
      o.U16(i < env.size() ? env[i].first : 0);
      o.U16(i < env.size() ? env[i].second : 0);
    }
    o.Zeros(48);  // panning envelope
    o.U8(static_cast<unsigned>(std::min<std::size_t>(env.size(), 12)));
    o.U8(0);
    o.U8(ins.volume.sustainPoint < 0 ? 0 : static_cast<unsigned>(ins.volume.sustainPoint));
    o.U8(0);  // volume loop start
    o.U8(0);  // volume loop end
    o.U8(0);
    o.U8(0);
    o.U8(0);
    unsigned volType = 0;
    if (!env.empty()) volType |= 1;
    if (!env.empty() && ins.volume.sustainPoint >= 0) volType |= 2;
    o.U8(volType);
    o.U8(0);  // panning type
    o.U8(0);  // vibrato type
    o.U8(0);  // vibrato sweep
    o.U8(0);  // vibrato depth
    o.U8(0);  // vibrato rate
    o.U16(ins.fadeout);
    o.Zeros(22);  // reserved up to the 263 bytes of the header

    const Sample& s = ins.sample;
    o.U32(static_cast<std::uint32_t>(s.data.size() * 2));
    o.U32(s.loopStart * 2);
    o.U32(s.loopLength * 2);
    o.U8(s.volume);
    o.U8(static_cast<std::uint8_t>(s.finetune));
    o.U8((s.loopLength ? 1u : 0u) | 0x10u);  // forward loop, 16-bit
    o.U8(s.panning);
    o.U8(static_cast<std::uint8_t>(s.relativeNote));
    o.U8(0);
    o.Text(s.name, 22);
    std::int16_t previous = 0;
    for (std::int16_t v : s.data) {
      o.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v - previous)));
      previous = v;
    }
  }
  return o.bytes;
}

}  // namespace xm
