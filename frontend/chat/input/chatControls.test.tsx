// @vitest-environment jsdom
// The input (Enter sends trimmed text, Shift+Enter does not, blank cannot be sent, Stop while busy,
// a pending message sent once) and the title line (rename on Enter or blur, Escape abandons).
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "../../ui/Tooltip";
import { ChatInput, type ChatInputProps } from "./ChatInput";
import { ChatTitle } from "./ChatTitle";

afterEach(cleanup);

function input(props: Partial<ChatInputProps> = {}) {
  const all: ChatInputProps = { busy: false, attachment: null, onAttachment: vi.fn(), onSend: vi.fn(), onStop: vi.fn(), pending: null, onPendingTaken: vi.fn(), ...props };
  const view = render(
    <TooltipProvider>
      <ChatInput {...all} />
    </TooltipProvider>,
  );
  return { ...all, view, box: screen.getByLabelText("Message") as HTMLTextAreaElement };
}

describe("ChatInput", () => {
  it("Enter sends the text and clears the box; Shift+Enter and blank text send nothing", () => {
    const { box, onSend } = input();
    expect((screen.getByLabelText("Send message") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(box, { target: { value: "   " } });
    fireEvent.keyDown(box, { key: "Enter" });
    fireEvent.change(box, { target: { value: "line one" } });
    fireEvent.keyDown(box, { key: "Enter", shiftKey: true });
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: "Enter" });
    expect(onSend).toHaveBeenCalledWith("line one");
    expect(box.value).toBe("");
  });

  it("while busy the box is disabled and Stop replaces Send", () => {
    const { box, onStop } = input({ busy: true });
    expect(box.disabled).toBe(true);
    expect(screen.queryByLabelText("Send message")).toBeNull();
    fireEvent.click(screen.getByLabelText("Stop processing"));
    expect(onStop).toHaveBeenCalledTimes(1);
  });

  it("takes a pending message at once and sends it once, 100 ms later", () => {
    vi.useFakeTimers();
    const onSend = vi.fn();
    const onPendingTaken = vi.fn();
    const { view } = input({ pending: "Find recipes for pasta", onSend, onPendingTaken });
    expect(onPendingTaken).toHaveBeenCalledTimes(1);
    // The store clears the pending text; the send must still happen.
    view.rerender(
      <TooltipProvider>
        <ChatInput busy={false} attachment={null} onAttachment={vi.fn()} onSend={onSend} onStop={vi.fn()} pending={null} onPendingTaken={onPendingTaken} />
      </TooltipProvider>,
    );
    act(() => void vi.advanceTimersByTime(99));
    expect(onSend).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(onSend.mock.calls).toEqual([["Find recipes for pasta"]]);
    vi.useRealTimers();
  });

  it("offers the quick actions of an attached PDF", () => {
    const { onSend, onAttachment } = input({ attachment: { path: "/d/r.pdf", name: "r.pdf", type: "pdf" } });
    fireEvent.click(screen.getByText("Summarize"));
    expect(onSend).toHaveBeenCalledWith("Summarize this pdf");
    fireEvent.click(screen.getByLabelText("Remove file"));
    expect(onAttachment).toHaveBeenCalledWith(null);
  });
});

describe("ChatTitle", () => {
  const title = (props: { title?: string; busy?: boolean } = {}) => {
    const onRename = vi.fn();
    render(
      <TooltipProvider>
        <ChatTitle title={props.title ?? "Groceries"} emoji={null} busy={props.busy ?? false} onRename={onRename} onReset={vi.fn()} />
      </TooltipProvider>,
    );
    return onRename;
  };
  const edit = () => {
    fireEvent.doubleClick(screen.getByTestId("chat-title-line"));
    return screen.queryByLabelText("Chat title") as HTMLInputElement | null;
  };

  it.each([
    ["Enter saves the trimmed text", "  Weekly shop  ", "Enter", [["Weekly shop"]]],
    ["an empty title becomes Untitled Chat", "   ", "Enter", [["Untitled Chat"]]],
    ["an unchanged title is not saved", "Groceries", "Enter", []],
    ["Escape abandons", "Other", "Escape", []],
  ])("%s", (_case, text, key, calls) => {
    const onRename = title();
    const field = edit()!;
    fireEvent.change(field, { target: { value: text } });
    fireEvent.keyDown(field, { key });
    expect(onRename.mock.calls).toEqual(calls);
    expect(screen.queryByLabelText("Chat title")).toBeNull();
  });

  it("leaving the field saves; editing is off while a request runs", () => {
    const onRename = title();
    const field = edit()!;
    fireEvent.change(field, { target: { value: "Renamed" } });
    fireEvent.blur(field);
    expect(onRename).toHaveBeenCalledWith("Renamed");
    cleanup();
    title({ busy: true });
    expect(edit()).toBeNull();
  });
});
