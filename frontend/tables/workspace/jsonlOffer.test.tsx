// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { Toaster } from "sonner";
import { describe, expect, it, vi } from "vitest";
import { showJsonlOffer } from "./jsonlOffer";

const offer = { tableId: "table-1", name: "big.json", path: "/in/big.json", rows: 150000, folder: "/home/u/.local/share/gridwren/converted" };

describe("the JSON Lines offer", () => {
  it.each([
    ["Convert", 1],
    ["Keep JSON", 0],
  ])("asks inside the app, says where the copy goes, and answers %s", async (button, conversions) => {
    render(<Toaster />);
    const convert = vi.fn();
    act(() => showJsonlOffer(offer, convert));
    await screen.findByText("This JSON file has 150,000 rows. Converting to JSONL format will significantly improve performance.");
    expect(screen.getByText(/^Would you like to convert it to JSONL\? big\.json stays as it is; the JSONL copy is saved in \/home\/u\/\.local\/share\/gridwren\/converted\.$/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(convert).toHaveBeenCalledTimes(conversions);
  });
});
