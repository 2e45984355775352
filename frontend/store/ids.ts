// Record identifiers and the message display time.

/** 9 characters of 0-9a-z: the digits after the point of a random fraction in base 36 (fewer when that form is shorter). */
export function randomSuffix(): string {
  return Math.random().toString(36).substring(2, 11);
}

/** "msg-" + ms + "-" + random suffix. */
export function newMessageId(now = Date.now()): string {
  return `msg-${now}-${randomSuffix()}`;
}

/** "table-" + ms + "-" + random suffix: catalogue entries and chat table snapshots. */
export function newTableId(now = Date.now()): string {
  return `table-${now}-${randomSuffix()}`;
}

const lastStamp = new Map<string, number>();

/**
 * The id "<prefix>" + ms, with ms no earlier than `now` and later than the
 * last one given for the same prefix. Query-record and report ids are
 * "<kind>_" + table id + "_" + ms, so two records of one table within the same
 * millisecond would otherwise collide and the second would be lost.
 */
function stampedId(prefix: string, now: number): string {
  const last = lastStamp.get(prefix);
  const ms = last === undefined || now > last ? now : last + 1;
  lastStamp.set(prefix, ms);
  return prefix + ms;
}

export function newTransactionId(tableId: string, now = Date.now()): string {
  return stampedId(`transaction_${tableId}_`, now);
}

export function newVerificationId(tableId: string, now = Date.now()): string {
  return stampedId(`verification_${tableId}_`, now);
}

/**
 * Random version-4 UUID, lowercase with hyphens. Built on getRandomValues,
 * which (unlike randomUUID) is also available outside secure contexts such as
 * the app's own URL scheme.
 */
export function uuidV4(): string {
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** Local time of day, two-digit hour and minute in the user's locale (09:41, 09:41 AM). */
export function formatMessageTime(date = new Date()): string {
  return date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}
