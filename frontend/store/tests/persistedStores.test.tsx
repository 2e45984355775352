// @vitest-environment jsdom
// The persisted stores as local storage sees them: the stored form, the restore
// before the first render, what is kept out, and a write that fails.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { localJSONStorage, withoutFields } from "../persistence";

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");

async function freshModules() {
  vi.resetModules();
  const chat = await import("../useChatStore");
  const preview = await import("../usePreviewStore");
  return { useChatStore: chat.useChatStore, usePreviewStore: preview.usePreviewStore };
}

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("stored form", () => {
  it("writes the open chat whole, as {state, version: 0}, after every change", async () => {
    const { useChatStore } = await freshModules();
    const chat = useChatStore.getState();
    chat.setCurrentChatId("c-1");
    chat.addMessage({ type: "text", content: "hi", isUser: true });
    chat.addTable({ name: "Stories", columns: ["title"], rows: [["a"]], htmlContent: "<table>" });

    const saved = stored("chat-storage");
    expect(saved.version).toBe(0);
    expect(Object.keys(saved.state).sort()).toEqual(
      ["chatEmoji", "chatTitle", "currentChatId", "messages", "pendingMessage", "tables", "transactions", "verificationResults"].sort(),
    );
    expect(saved.state.currentChatId).toBe("c-1");
    expect(saved.state.messages.at(-1)).toEqual({ type: "text", content: "hi", isUser: true });
    expect(saved.state.tables[0]).toMatchObject({ name: "Stories", htmlContent: "<table>" });
    expect(saved.state.tables[0].id).toMatch(/^table-data-\d+-[0-9a-z]{1,9}$/);
  });

  it("keeps the SQL dialog request out of the preview store's saved state", async () => {
    const { usePreviewStore } = await freshModules();
    usePreviewStore.getState().setSelectedTableId("t-1");
    usePreviewStore.getState().openSQLDialog();
    expect(usePreviewStore.getState()).toMatchObject({ previewType: "table" });
    expect(usePreviewStore.getState().sqlDialogTrigger).toBeGreaterThan(0);
    expect(stored("preview-storage")).toEqual({ state: { previewType: "table", selectedTableId: "t-1" }, version: 0 });
  });
});

describe("restore", () => {
  it("shows the chat that was open on the first render, before any database read", async () => {
    localStorage.setItem(
      "chat-storage",
      JSON.stringify({ state: { chatTitle: "Hacker News titles", chatEmoji: "📰", currentChatId: "c-9" }, version: 0 }),
    );
    const { useChatStore } = await freshModules();
    // The first render of a screen reading the store: no effect or update has run yet.
    const seen: string[] = [];
    function Title() {
      const title = useChatStore((s) => s.chatTitle);
      seen.push(title);
      return <h1 data-testid="chat-title">{title}</h1>;
    }
    render(<Title />);
    expect(seen[0]).toBe("Hacker News titles");
    // No waiting: the stored chat must be there synchronously.
    expect(screen.getByTestId("chat-title").textContent).toBe("Hacker News titles");
    // Stored fields overwrite the defaults; the others keep them.
    expect(useChatStore.getState()).toMatchObject({ currentChatId: "c-9", chatEmoji: "📰", tables: [], pendingMessage: null });
    expect(useChatStore.getState().messages).toHaveLength(1);
    expect(useChatStore.getState().messages[0].content).toContain("Hello! 👋 I'm your AI assistant");
  });

  it("starts from the defaults when the stored text is not JSON", async () => {
    localStorage.setItem("chat-storage", "{not json");
    localStorage.setItem("preview-storage", "[]");
    const { useChatStore, usePreviewStore } = await freshModules();
    expect(useChatStore.getState()).toMatchObject({ chatTitle: "Untitled Chat", currentChatId: null });
    expect(usePreviewStore.getState()).toMatchObject({ previewType: "tips", selectedTableId: null });
  });
});

describe("a write that fails", () => {
  it("is logged and the action still takes effect", async () => {
    const { useChatStore } = await freshModules();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    });
    expect(() => useChatStore.getState().setPendingMessage("Visit hackernews and get the top story titles")).not.toThrow();
    expect(useChatStore.getState().pendingMessage).toBe("Visit hackernews and get the top story titles");
    expect(errors).toHaveBeenCalledWith("Failed to save chat-storage to local storage:", expect.any(DOMException));
  });
});

describe("fields kept out of local storage", () => {
  it("never writes an excluded field, nor restores one from an old stored state", () => {
    interface Keys {
      apiKey: string;
      model: string;
      setKey(key: string): void;
    }
    localStorage.setItem("keys-fixture", JSON.stringify({ state: { model: "m-1", apiKey: "sk-old-secret" }, version: 0 }));
    const useKeys = create<Keys>()(
      persist((set) => ({ apiKey: "", model: "", setKey: (apiKey) => set({ apiKey }) }), {
        name: "keys-fixture",
        version: 0,
        storage: localJSONStorage<Partial<Keys>>(),
        partialize: withoutFields<Keys>(["apiKey"]),
        merge: (persisted, current) => ({ ...current, ...withoutFields<Keys>(["apiKey"])(persisted as Keys) }),
      }),
    );
    useKeys.getState().setKey("sk-live-secret");
    expect(useKeys.getState()).toMatchObject({ apiKey: "sk-live-secret", model: "m-1" });
    expect(localStorage.getItem("keys-fixture")).not.toContain("secret");
    expect(stored("keys-fixture")).toEqual({ state: { model: "m-1" }, version: 0 });
  });
});
