import { describe, expect, it } from "vitest";
import { cellMatches, createTableSearch, searchCountText, type FindAnswer, type FindRequest, type SearchState } from "./tableSearch";

/** An engine over a view whose matching rows are given; it answers as the find command does (wrapping once). */
class FakeEngine {
  calls: FindRequest[] = [];
  held: { resolve(a: FindAnswer): void }[] = [];
  hold = false;
  constructor(private readonly matches: number[]) {}

  find = (request: FindRequest): Promise<FindAnswer> => {
    this.calls.push(request);
    const answer = this.answer(request);
    if (!this.hold) return Promise.resolve(answer);
    return new Promise((resolve) => this.held.push({ resolve: () => resolve(answer) }));
  };

  private answer({ fromRow, direction }: FindRequest): FindAnswer {
    const sorted = [...this.matches].sort((a, b) => a - b);
    const total = sorted.length;
    if (total === 0) return { row: null, total_matches: 0 };
    if (direction === "next") return { row: sorted.find((r) => r > fromRow) ?? sorted[0], total_matches: total };
    return { row: [...sorted].reverse().find((r) => r < fromRow) ?? sorted[total - 1], total_matches: total };
  }
}

function setUp(engine: FakeEngine, firstShown = 0) {
  const shown: number[] = [];
  const states: SearchState[] = [];
  const search = createTableSearch({
    find: engine.find,
    showRow: (row) => shown.push(row),
    firstShownRow: () => firstShown,
    view: () => ({ sort: [{ column: "a", direction: "desc" }] }),
    onChange: (s) => states.push(s),
  });
  return { search, shown, states };
}

describe("search navigation", () => {
  it("Enter walks the matches across pages and wraps to the first", async () => {
    const engine = new FakeEngine([5, 250, 731]);
    const { search, shown } = setUp(engine);
    search.setText("zürich");
    for (let i = 0; i < 4; i++) await search.go("next");
    expect(shown).toEqual([5, 250, 731, 5]);
    expect(engine.calls.map((c) => c.fromRow)).toEqual([-1, 5, 250, 731]);
    expect(search.state.total).toBe(3);
  });

  it("Shift+Enter walks back and wraps to the last", async () => {
    const engine = new FakeEngine([5, 250, 731]);
    const { search, shown } = setUp(engine, 300);
    search.setText("x");
    await search.go("previous");
    await search.go("previous");
    await search.go("previous");
    expect(shown).toEqual([250, 5, 731]);
  });

  it("the first search starts at the page shown, its first row included", async () => {
    const engine = new FakeEngine([200, 250]);
    const { search, shown } = setUp(engine, 200);
    search.setText("x");
    await search.go("next");
    expect(engine.calls[0].fromRow).toBe(199);
    expect(shown).toEqual([200]);
  });

  it("sends the view, so matches follow the sort and the filters", async () => {
    const engine = new FakeEngine([1]);
    const { search } = setUp(engine);
    search.setText("x");
    await search.go("next");
    expect(engine.calls[0].view).toEqual({ sort: [{ column: "a", direction: "desc" }] });
  });

  it("no match moves nothing and says so", async () => {
    const engine = new FakeEngine([]);
    const { search, shown } = setUp(engine);
    search.setText("nothing");
    await search.go("next");
    expect(shown).toEqual([]);
    expect(search.state.row).toBeNull();
    expect(searchCountText(search.state.total)).toBe("No matches");
  });

  it("drops an answer to a text the user has since changed", async () => {
    const engine = new FakeEngine([40]);
    engine.hold = true;
    const { search, shown } = setUp(engine);
    search.setText("old");
    const pending = search.go("next");
    search.setText("new");
    engine.held[0].resolve({ row: 40, total_matches: 1 });
    await pending;
    expect(shown).toEqual([]);
    expect(search.state).toMatchObject({ text: "new", row: null, total: null });
  });

  it("an engine error is kept to show, and blank text asks nothing", async () => {
    const { search, shown } = setUp({ find: () => Promise.reject(new Error("Query timed out")) } as unknown as FakeEngine);
    search.setText("  ");
    await search.go("next");
    search.setText("x");
    await search.go("next");
    expect(shown).toEqual([]);
    expect(search.state.error).toBe("Query timed out");
  });
});

describe("matches in the page", () => {
  it("ignores case and needs text", () => {
    expect(cellMatches("Zürich Airport", "ZÜRICH")).toBe(true);
    expect(cellMatches("Basel", "zürich")).toBe(false);
    expect(cellMatches("anything", "")).toBe(false);
  });

  it("counts matching rows", () => {
    expect([searchCountText(null), searchCountText(1), searchCountText(1234)]).toEqual(["", "1 matching row", "1,234 matching rows"]);
  });
});
