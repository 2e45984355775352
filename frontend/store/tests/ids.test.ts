import { describe, expect, it, vi } from "vitest";
import { newMessageId, newTableId, newTransactionId, randomSuffix, uuidV4 } from "../ids";

describe("identifiers", () => {
  it("follow the stored formats", () => {
    expect(newMessageId(1700000000123)).toMatch(/^msg-1700000000123-[0-9a-z]{1,9}$/);
    expect(newTableId(42)).toMatch(/^table-42-[0-9a-z]{1,9}$/);
    expect(newTransactionId("table-1-x", 99)).toBe("transaction_table-1-x_99");
    const ids = new Set(Array.from({ length: 200 }, () => uuidV4()));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("never repeats a query-record id of one table within one millisecond", () => {
    const ids = [newTransactionId("t-same", 5000), newTransactionId("t-same", 5000), newTransactionId("t-same", 4000)];
    expect(ids).toEqual(["transaction_t-same_5000", "transaction_t-same_5001", "transaction_t-same_5002"]);
    expect(newTransactionId("t-other", 5000)).toBe("transaction_t-other_5000");
  });

  it("takes the random suffix from the digits of a base-36 fraction", () => {
    vi.spyOn(Math, "random").mockReturnValueOnce(0.5).mockReturnValueOnce(0.123456789);
    expect(randomSuffix()).toBe("i");
    expect(randomSuffix()).toBe((0.123456789).toString(36).substring(2, 11));
    vi.restoreAllMocks();
  });
});
