// @vitest-environment jsdom
// Message markdown: GFM renders, raw HTML never does, and only safe links open outside.
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const openUrl = vi.fn(async (_url: string) => null);
vi.mock("../../host/opener", () => ({ opener: { openUrl: (url: string) => openUrl(url) } }));
const { Markdown } = await import("./Markdown");

afterEach(() => {
  cleanup();
  openUrl.mockClear();
});

describe("Markdown", () => {
  it("renders GFM tables, strikethrough and read-only task lists", () => {
    const { container } = render(<Markdown text={"| A | B |\n| --- | --- |\n| 1 | 2 |\n\n~~old~~\n\n- [x] done\n- [ ] todo"} />);
    expect([...container.querySelectorAll("th")].map((th) => th.textContent)).toEqual(["A", "B"]);
    expect(container.querySelector("del")?.textContent).toBe("old");
    const boxes = [...container.querySelectorAll<HTMLInputElement>("input[type=checkbox]")];
    expect(boxes.map((b) => [b.checked, b.disabled])).toEqual([[true, true], [false, true]]);
  });

  it("never renders raw HTML", () => {
    const { container } = render(<Markdown text={'before <img src=x onerror="alert(1)"> <script>alert(2)</script> after'} />);
    expect(container.querySelector("img, script")).toBeNull();
  });

  it.each([
    ["https://example.com/a", true],
    ["http://example.com", true],
    ["mailto:a@b.c", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
  ])("a link to %s opens outside: %s", (href, opens) => {
    const { getByText } = render(<Markdown text={`[go](${href})`} />);
    fireEvent.click(getByText("go"));
    expect(openUrl.mock.calls).toEqual(opens ? [[href]] : []);
  });
});
