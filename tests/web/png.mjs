// Reads the PNG files the program writes: 8-bit RGB, not interlaced, every row unfiltered.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

export function readPng(path) {
  const bytes = readFileSync(path);
  const signature = "89504e470d0a1a0a";
  if (bytes.subarray(0, 8).toString("hex") !== signature) throw new Error(`${path}: not a PNG`);
  let width = 0, height = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString("latin1");
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) {
        throw new Error(`${path}: not 8-bit RGB without interlace`);
      }
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const rows = inflateSync(Buffer.concat(data));
  const stride = width * 3 + 1;
  const rgb = [];
  for (let y = 0; y < height; y++) {
    if (rows[y * stride] !== 0) throw new Error(`${path}: row ${y} is filtered`);
    for (let i = 1; i < stride; i++) rgb.push(rows[y * stride + i]);
  }
  return { width, height, rgb };
}
