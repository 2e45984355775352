// The open chat: its messages, title, tables and query records. Persisted as a
// whole, so the chat that was open comes back after a restart before the
// database is read.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { randomSuffix } from "./ids";
import { localJSONStorage, withoutFields } from "./persistence";
import { useDataStore } from "./useDataStore";
import { welcomeMessage } from "./welcomeMessage";
import type { ChatMessage, QueryRecord, TableSnapshot, VerificationReport } from "./types";

export const CHAT_STORAGE_KEY = "chat-storage";
export const UNTITLED_CHAT = "Untitled Chat";

export interface StoredVerificationResult extends VerificationReport {
  id: string;
  createdAt: number;
}

export interface ChatFields {
  messages: ChatMessage[];
  chatTitle: string;
  chatEmoji: string | null;
  tables: TableSnapshot[];
  verificationResults: StoredVerificationResult[];
  transactions: QueryRecord[];
  currentChatId: string | null;
  pendingMessage: string | null;
}

export interface ChatState extends ChatFields {
  setMessages(messages: ChatMessage[]): void;
  setPendingMessage(message: string | null): void;
  addMessage(message: ChatMessage): void;
  updateLastMessage(message: ChatMessage): void;
  setChatTitle(title: string): void;
  setChatEmoji(emoji: string | null): void;
  /** Adds a table, keeping its id when it has one; answers the id. */
  addTable(table: Omit<TableSnapshot, "id" | "createdAt"> & { id?: string }): string;
  updateTable(id: string, changes: Partial<TableSnapshot>): void;
  setTables(tables: TableSnapshot[]): void;
  addVerificationResult(result: VerificationReport): string;
  addTransaction(record: Omit<QueryRecord, "id" | "createdAt">): string;
  setVerificationResults(results: StoredVerificationResult[]): void;
  setTransactions(records: QueryRecord[]): void;
  resetChat(): void;
  loadChat(args: {
    id: string;
    title: string;
    emoji: string | null;
    messages: ChatMessage[];
    tables: TableSnapshot[];
    verificationResults?: StoredVerificationResult[];
    transactions?: QueryRecord[];
  }): void;
  setCurrentChatId(id: string | null): void;
}

export function defaultChatFields(): ChatFields {
  return {
    messages: [welcomeMessage()],
    chatTitle: UNTITLED_CHAT,
    chatEmoji: null,
    tables: [],
    verificationResults: [],
    transactions: [],
    currentChatId: null,
    pendingMessage: null,
  };
}

const stampedId = (prefix: string, now: number) => `${prefix}-${now}-${randomSuffix()}`;

export const useChatStore = create<ChatState>()(
  persist(
    (set, get) => {
      // Title and emoji of the open chat are also the chat's row in the database.
      const syncToDatabase = (what: "title" | "emoji") => {
        const { currentChatId, chatTitle, chatEmoji } = get();
        if (!currentChatId) return;
        useDataStore
          .getState()
          .updateChat(currentChatId, chatTitle, chatEmoji)
          .catch((error) => console.error(`Failed to sync chat ${what} to database:`, error));
      };

      return {
        ...defaultChatFields(),
        setMessages: (messages) => set({ messages }),
        setPendingMessage: (pendingMessage) => set({ pendingMessage }),
        addMessage: (message) => set((s) => ({ messages: [...s.messages, message] })),
        updateLastMessage: (message) =>
          set((s) => ({ messages: s.messages.length === 0 ? [message] : [...s.messages.slice(0, -1), message] })),
        setChatTitle(chatTitle) {
          set({ chatTitle });
          syncToDatabase("title");
        },
        setChatEmoji(chatEmoji) {
          set({ chatEmoji });
          syncToDatabase("emoji");
        },
        addTable(table) {
          const now = Date.now();
          const id = table.id ?? stampedId("table-data", now);
          set((s) => ({ tables: [...s.tables, { ...table, id, createdAt: now }] }));
          return id;
        },
        updateTable: (id, changes) => set((s) => ({ tables: s.tables.map((t) => (t.id === id ? { ...t, ...changes } : t)) })),
        setTables: (tables) => set({ tables }),
        addVerificationResult(result) {
          const now = Date.now();
          const id = stampedId("verification", now);
          set((s) => ({ verificationResults: [...s.verificationResults, { ...result, id, createdAt: now }] }));
          return id;
        },
        addTransaction(record) {
          const now = Date.now();
          const id = stampedId("transaction", now);
          set((s) => ({ transactions: [...s.transactions, { ...record, id, createdAt: now }] }));
          return id;
        },
        setVerificationResults: (verificationResults) => set({ verificationResults }),
        setTransactions: (transactions) => set({ transactions }),
        resetChat: () => set(defaultChatFields()),
        loadChat: ({ id, title, emoji, messages, tables, verificationResults = [], transactions = [] }) =>
          set({ currentChatId: id, chatTitle: title, chatEmoji: emoji, messages, tables, verificationResults, transactions }),
        setCurrentChatId: (currentChatId) => set({ currentChatId }),
      };
    },
    { name: CHAT_STORAGE_KEY, version: 0, storage: localJSONStorage<Partial<ChatState>>(), partialize: withoutFields<ChatState>() },
  ),
);
