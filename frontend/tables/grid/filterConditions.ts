// Per-column filter conditions: which conditions a column's type offers, how a
// condition reads on its chip, and turning what the user typed into a filter for
// the engine. Values are checked here so that a typo gets a clear word at once
// instead of an engine error; the engine binds them as values, never as SQL.
import type { ColumnFilter, EngineColumnType, FilterOp } from "./viewTypes";

export const OP_LABELS: Record<FilterOp, string> = {
  contains: "contains",
  equals: "equals",
  starts_with: "starts with",
  eq: "=",
  ne: "≠",
  lt: "<",
  le: "≤",
  gt: ">",
  ge: "≥",
  between: "between",
  is_empty: "is empty",
  is_not_empty: "is not empty",
};

const TEXT_OPS: FilterOp[] = ["contains", "equals", "starts_with"];
const ORDERED_OPS: FilterOp[] = ["eq", "ne", "lt", "le", "gt", "ge", "between"];
const EMPTY_OPS: FilterOp[] = ["is_empty", "is_not_empty"];

type ValueKind = "number" | "integer" | "date" | "timestamp" | "time";
const ORDERED_KIND: Partial<Record<EngineColumnType, ValueKind>> = {
  integer: "integer",
  decimal: "number",
  date: "date",
  timestamp: "timestamp",
  time: "time",
};

/** The conditions a column offers: compare for numbers, dates and times; text matches for the rest; emptiness for all. */
export function opsForType(type: EngineColumnType | undefined): FilterOp[] {
  return [...(type && ORDERED_KIND[type] ? ORDERED_OPS : TEXT_OPS), ...EMPTY_OPS];
}

export function valueCount(op: FilterOp): 0 | 1 | 2 {
  return op === "between" ? 2 : op === "is_empty" || op === "is_not_empty" ? 0 : 1;
}

const INTEGER = /^[-+]?\d+$/;
const NUMBER = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIME = /^([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d+)?)?$/;

function isRealDate(text: string): boolean {
  const m = DATE.exec(text);
  if (!m) return false;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(Date.UTC(y, mo - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === mo - 1 && date.getUTCDate() === d;
}

const VALID: Record<ValueKind, { check(text: string): boolean; error: string }> = {
  integer: { check: (t) => INTEGER.test(t), error: "Enter a whole number" },
  number: { check: (t) => NUMBER.test(t), error: "Enter a number" },
  date: { check: isRealDate, error: "Enter a date as YYYY-MM-DD" },
  time: { check: (t) => TIME.test(t), error: "Enter a time as HH:MM or HH:MM:SS" },
  timestamp: {
    check: (t) => {
      const [day, time, ...rest] = t.split(/[ T]/);
      return rest.length === 0 && isRealDate(day) && (time === undefined || TIME.test(time));
    },
    error: "Enter a date and time as YYYY-MM-DD HH:MM:SS",
  },
};

export interface FilterInput {
  column: string;
  type: EngineColumnType | undefined;
  op: FilterOp;
  value?: string;
  value2?: string;
}

export type FilterResult = { ok: true; filter: ColumnFilter } | { ok: false; error: string };

/** What the user typed as a filter for the engine, or the reason it cannot be one. */
export function toColumnFilter(input: FilterInput): FilterResult {
  const { column, type, op } = input;
  if (!opsForType(type).includes(op)) return { ok: false, error: `"${OP_LABELS[op]}" does not apply to this column` };
  const needed = valueCount(op);
  if (needed === 0) return { ok: true, filter: { column, op } };

  const kind = type ? ORDERED_KIND[type] : undefined;
  // Text is matched as typed (spaces included); compared values lose the spaces around them.
  const clean = (text: string | undefined) => (kind ? (text ?? "").trim() : (text ?? ""));
  const values = [clean(input.value), clean(input.value2)].slice(0, needed);
  if (values.some((v) => v === "")) return { ok: false, error: needed === 2 ? "Enter both values" : "Enter a value" };
  if (kind) {
    const rule = VALID[kind];
    if (!values.every(rule.check)) return { ok: false, error: rule.error };
    if (needed === 2 && (kind === "integer" || kind === "number") && Number(values[0]) > Number(values[1]))
      return { ok: false, error: "The first value must not be larger than the second" };
  }
  const filter: ColumnFilter = { column, op, value: values[0] };
  if (needed === 2) filter.value2 = values[1];
  return { ok: true, filter };
}

/** How a filter reads on its chip: "price > 10", "name contains ab", "day between 2024-01-01 and 2024-02-01". */
export function filterLabel(filter: ColumnFilter): string {
  const op = OP_LABELS[filter.op];
  const n = valueCount(filter.op);
  if (n === 0) return `${filter.column} ${op}`;
  if (n === 2) return `${filter.column} between ${filter.value ?? ""} and ${filter.value2 ?? ""}`;
  return `${filter.column} ${op} ${filter.value ?? ""}`;
}

/** The filters with one more: a second filter of the same column and condition replaces the first. */
export function withFilter(filters: readonly ColumnFilter[], filter: ColumnFilter): ColumnFilter[] {
  const at = filters.findIndex((f) => f.column === filter.column && f.op === filter.op);
  return at < 0 ? [...filters, filter] : filters.map((f, i) => (i === at ? filter : f));
}
