'use strict';
// Session files for the page's replay tests, made from the benchmark tour
// (bench/tour/tour.vses) by the format of docs/session-files.md: the header's
// sizes rewritten, the file cut after some chunks, or a frame that asks for
// nothing the program asks for.
const zlib = require('zlib');

// zlib's CRC-32.
function crc32(bytes) {
  if (typeof zlib.crc32 === 'function') {
    return zlib.crc32(bytes) >>> 0;
  }
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) {
      crc = crc & 1 ? (crc >>> 1) ^ 0xEDB88320 : crc >>> 1;
    }
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

const fields = { flags: 10, clientWidth: 12, clientHeight: 14, screenWidth: 16, screenHeight: 18 };
const fingerprintAt = 20;

// The header's length: up to and with its CRC.
function headerLength(file) {
  return 29 + file[28] + 4;
}

// The file with some header fields changed ({clientWidth: 960, ...}, and
// fingerprint as a BigInt) and the header's CRC made again.
function withHeader(file, changes) {
  const out = Buffer.from(file);
  for (const [name, value] of Object.entries(changes)) {
    if (name === 'fingerprint') {
      out.writeBigUInt64LE(value, fingerprintAt);
    } else {
      out.writeUInt16LE(value, fields[name]);
    }
  }
  const end = headerLength(out) - 4;
  out.writeUInt32LE(crc32(out.subarray(0, end)), end);
  return out;
}

// One chunk around the payload: its length, the payload, the CRC of both.
function chunk(payload) {
  const length = Buffer.alloc(4);
  length.writeUInt32LE(payload.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32LE(crc32(Buffer.concat([length, payload])));
  return Buffer.concat([length, payload, crc]);
}

// The header and the first `count` chunks: a recording that stops there.
function firstChunks(file, count) {
  let at = headerLength(file);
  for (let i = 0; i < count && at < file.length; ++i) {
    at += 4 + file.readUInt32LE(at) + 4;
  }
  return Buffer.from(file.subarray(0, at));
}

// The header, then one frame that holds only its end: the program's first
// read of the counter finds a frame end, and the replay stops at frame 1.
function differingAtFirstFrame(file) {
  const frameEnd = Buffer.alloc(9);
  frameEnd[0] = 11; // frame end, checksum 0
  const sessionEnd = Buffer.from([12]);
  return Buffer.concat([Buffer.from(file.subarray(0, headerLength(file))), chunk(frameEnd),
                        chunk(sessionEnd)]);
}

module.exports = { crc32, withHeader, firstChunks, differingAtFirstFrame };
