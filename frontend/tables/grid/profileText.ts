// How a column profile reads: counts grouped, the histogram as bar heights.
import type { ColumnProfile } from "./viewTypes";

export const grouped = (n: number) => n.toLocaleString("en-US");

/** "1,234" or "≈ 1,234" when the engine estimated it. */
export function distinctText(distinct: number, estimate: boolean): string {
  return `${estimate ? "≈ " : ""}${grouped(distinct)}`;
}

/** "12 (0.4%)": the empty count and its share of the rows. */
export function emptyText(empty: number, count: number): string {
  if (count === 0) return "0";
  const share = (empty / count) * 100;
  const shown = share === 0 || share === 100 || share >= 10 ? share.toFixed(0) : share < 0.1 ? "<0.1" : share.toFixed(1);
  return `${grouped(empty)} (${shown}%)`;
}

export interface Bar {
  x: number;
  width: number;
  height: number;
  label: string;
}

/** Bars of a histogram in a box of the given size; the tallest bin fills the height, a non-empty bin shows at least 1 px. */
export function histogramBars(histogram: NonNullable<ColumnProfile["histogram"]>, width: number, height: number): Bar[] {
  const most = histogram.reduce((m, b) => Math.max(m, b.count), 0);
  const slot = histogram.length > 0 ? width / histogram.length : 0;
  return histogram.map((b, i) => ({
    x: i * slot,
    width: Math.max(1, slot - 1),
    height: most === 0 || b.count === 0 ? 0 : Math.max(1, (b.count / most) * height),
    label: `${b.from} – ${b.to}: ${grouped(b.count)}`,
  }));
}

/** A mean as text: a long decimal cut to four places ("84.8746"); a date or a short number as the engine wrote it. */
export function meanText(mean: string): string {
  return /^-?\d+\.\d{5,}$/.test(mean) ? Number(mean).toFixed(4) : mean;
}

const DECIMAL_TEXT = /^-?\d+(\.\d+)?([eE][-+]?\d+)?$/;

/**
 * A value of a decimal column as the grid shows it: the engine writes a profile's values as text ("164.0") and the
 * grid's cells as numbers (164), so the same value would read two ways. Other kinds keep the engine's text.
 */
export function profileValueText(type: string, value: string): string {
  if (type !== "decimal" || !DECIMAL_TEXT.test(value)) return value;
  const n = Number(value);
  return Number.isFinite(n) ? String(n) : value;
}
