import { describe, expect, it } from "vitest";
import { newMessageId, newTableId, newTransactionId, newVerificationId, uuidV4 } from "../ids";

const NOW = 1765830000123;
const many = <T>(n: number, make: () => T) => Array.from({ length: n }, make);

describe("identifiers", () => {
  it.each([
    ["message", () => newMessageId(NOW), /^msg-1765830000123-[0-9a-z]{1,9}$/],
    ["table", () => newTableId(NOW), /^table-1765830000123-[0-9a-z]{1,9}$/],
  ])("%s ids follow the stored format and differ within one millisecond", (_, make, format) => {
    const ids = many(500, make);
    for (const id of ids) expect(id).toMatch(format);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("version-4 UUIDs are well formed and distinct", () => {
    const ids = new Set(many(200, uuidV4));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it.each([
    ["query record", newTransactionId, "transaction_"],
    ["report", newVerificationId, "verification_"],
  ])("%s ids of one table never repeat, sort in the order made and leave other tables alone", (_, make, kind) => {
    const table = `table-${kind}`;
    const times = [NOW, NOW, NOW, NOW - 5, NOW + 10, NOW + 10];
    const ids = times.map((t) => make(table, t));
    expect(new Set(ids).size).toBe(ids.length);
    expect([...ids].sort()).toEqual(ids);
    for (const id of ids) expect(id).toMatch(new RegExp(`^${kind}${table}_\\d{13}$`));
    expect(ids[0]).toBe(`${kind}${table}_${NOW}`);
    expect(make(`${table}-other`, NOW)).toBe(`${kind}${table}-other_${NOW}`);
  });
});
