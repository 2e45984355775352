// The chat screen as a run sees it: which chat is open and that chat's list,
// with every change recorded under the chat that was open when it happened.
import type { ChatSurface, IdentifiedMessage } from "../run/chatRun";
import type { TableSnapshot } from "../../store/types";
import type { PreviewKind } from "../types";

export class FakeSurface implements ChatSurface {
  open: string | null;
  readonly messages = new Map<string, IdentifiedMessage[]>();
  readonly tables = new Map<string, TableSnapshot[]>();
  readonly previews: Array<[string | null, PreviewKind]> = [];
  readonly browser = new Map<string, { url?: string; exists?: boolean }>();
  readonly titles: Array<[string | null, string, string | null]> = [];

  constructor(open: string | null) {
    this.open = open;
  }

  list(chatId: string): IdentifiedMessage[] {
    if (!this.messages.has(chatId)) this.messages.set(chatId, []);
    return this.messages.get(chatId)!;
  }

  openChatId() {
    return this.open;
  }

  replaceMessage(messageId: string, message: IdentifiedMessage) {
    const list = this.list(this.open!);
    const at = list.findIndex((m) => m.id === messageId);
    if (at >= 0) list[at] = message;
  }

  appendMessage(message: IdentifiedMessage) {
    this.list(this.open!).push(message);
  }

  addTable(snapshot: TableSnapshot) {
    if (!this.tables.has(this.open!)) this.tables.set(this.open!, []);
    this.tables.get(this.open!)!.push(snapshot);
  }

  showPreview(kind: PreviewKind) {
    this.previews.push([this.open, kind]);
  }

  setBrowserUrl(chatId: string, url: string) {
    this.browser.set(chatId, { ...this.browser.get(chatId), url });
  }

  setBrowserExists(chatId: string, exists: boolean) {
    this.browser.set(chatId, { ...this.browser.get(chatId), exists });
  }

  setTitle(title: string, emoji: string | null) {
    this.titles.push([this.open, title, emoji]);
  }
}
