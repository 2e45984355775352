// Reads an X window dump (xwd -root) of a 24/32-bit TrueColor screen, enough to find where a colour is on screen.
export function readXwd(buffer) {
  const u32 = (i) => buffer.readUInt32BE(i * 4);
  const headerSize = u32(0);
  const width = u32(4);
  const height = u32(5);
  const byteOrder = u32(7); // 0 LSBFirst, 1 MSBFirst
  const bitsPerPixel = u32(11);
  const bytesPerLine = u32(12);
  const ncolors = u32(19);
  if (bitsPerPixel !== 32) throw new Error(`xwd: ${bitsPerPixel} bits per pixel is not supported`);
  const data = headerSize + ncolors * 12;
  const pixel = (x, y) => {
    const at = data + y * bytesPerLine + x * 4;
    return byteOrder === 0 ? [buffer[at + 2], buffer[at + 1], buffer[at]] : [buffer[at + 1], buffer[at + 2], buffer[at + 3]];
  };
  return {
    width,
    height,
    pixel,
    /** The smallest rectangle holding every pixel of exactly this colour, or null. */
    boundingBox([r, g, b]) {
      let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const p = pixel(x, y);
          if (p[0] === r && p[1] === g && p[2] === b) {
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
          }
        }
      }
      return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
    },
  };
}
