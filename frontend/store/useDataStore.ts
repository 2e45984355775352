// The operations the screens call on chats and tables. None throws: a failure
// is logged as "Failed to <operation>:" and its message kept in `error`.
import { create } from "zustand";
import { useDBStore } from "./useDBStore";
import { NOT_INITIALIZED } from "./sqlDatabase";
import { errorMessage } from "./errors";
import type { Cell, ChatRow, LoadedChat, MessageToSave, TableSnapshot, UnifiedTable } from "./types";

export interface DataState {
  chats: ChatRow[];
  unifiedTables: UnifiedTable[];
  isChatLoading: boolean;
  isLoadingUnifiedTables: boolean;
  error: string | null;

  initDb(): Promise<void>;
  loadChats(): Promise<void>;
  createChat(title: string, emoji?: string | null): Promise<string | null>;
  updateChat(id: string, title: string, emoji?: string | null): Promise<void>;
  deleteChat(id: string): Promise<void>;
  saveMessage(chatId: string, message: MessageToSave, steps?: readonly string[]): Promise<void>;
  loadChat(chatId: string): Promise<LoadedChat | null>;

  saveTableData(chatId: string, snapshot: TableSnapshot): Promise<void>;
  loadUnifiedTables(): Promise<void>;
  loadTableById(id: string): Promise<UnifiedTable | null>;
  deleteUnifiedTable(id: string): Promise<void>;
  saveTransaction(
    chatId: string,
    tableId: string,
    tableName: string,
    sqlQuery: string,
    resultColumns: readonly string[],
    resultRows: readonly (readonly Cell[])[],
    rowCount: number,
    outputPath?: string | null,
    executionTime?: number | null,
  ): Promise<string | null>;
}

const db = () => useDBStore.getState();

function isInitialized(): boolean {
  if (db().isInitialized) return true;
  console.warn(NOT_INITIALIZED);
  return false;
}

const byUpdatedDesc = (a: ChatRow, b: ChatRow) => b.updated_at - a.updated_at;

export const useDataStore = create<DataState>()((set, get) => {
  const fail = (operation: string, error: unknown) => {
    console.error(`Failed to ${operation}:`, error);
    set({ error: errorMessage(error) });
  };

  // The in-memory list follows a change without a reload: the chat moves to its new place.
  const bumpChat = (id: string, changes: Partial<ChatRow>) =>
    set((s) => ({ chats: s.chats.map((c) => (c.id === id ? { ...c, ...changes } : c)).sort(byUpdatedDesc) }));

  return {
    chats: [],
    unifiedTables: [],
    isChatLoading: false,
    isLoadingUnifiedTables: false,
    error: null,

    async initDb() {
      try {
        await db().init();
      } catch (error) {
        // init() has logged "Failed to initialize database:" already.
        set({ error: errorMessage(error) });
      }
    },

    async loadChats() {
      if (!isInitialized()) return;
      set({ isChatLoading: true });
      try {
        set({ chats: await db().chats.findAll() });
      } catch (error) {
        fail("load chats", error);
      } finally {
        set({ isChatLoading: false });
      }
    },

    async createChat(title, emoji) {
      if (!isInitialized()) return null;
      try {
        const id = await db().chats.create(title, emoji);
        await get().loadChats();
        return id;
      } catch (error) {
        fail("create chat", error);
        return null;
      }
    },

    async updateChat(id, title, emoji) {
      try {
        const now = Date.now();
        await db().chats.update(id, title, emoji, now);
        bumpChat(id, { title, emoji: emoji ?? null, updated_at: now });
      } catch (error) {
        fail("update chat", error);
        await get().loadChats();
      }
    },

    async deleteChat(id) {
      try {
        await db().chats.delete(id);
        await get().loadChats();
      } catch (error) {
        fail("delete chat", error);
      }
    },

    async saveMessage(chatId, message, steps) {
      if (!isInitialized()) return;
      try {
        const now = Date.now();
        await db().chatMessages.create(chatId, message, now);
        if (steps && steps.length > 0) {
          for (let order = 0; order < steps.length; order++) {
            await db().reasoningSteps.create(message.id, order, steps[order]);
          }
        }
        await db().chats.touch(chatId, now);
        bumpChat(chatId, { updated_at: now });
      } catch (error) {
        fail("save message", error);
      }
    },

    async loadChat(chatId) {
      if (!isInitialized()) return null;
      try {
        const chat = await db().chats.findById(chatId);
        if (!chat) return null;
        const messages = await db().chatMessages.findByChatId(chatId);
        const reasoningSteps = await db().reasoningSteps.findByMessageIds(messages.map((m) => m.id));
        const tables = await db().tablesData.findByChatId(chatId);
        return { ...chat, messages, reasoningSteps, tables };
      } catch (error) {
        fail("load chat", error);
        return null;
      }
    },

    async saveTableData(chatId, snapshot) {
      if (!isInitialized()) return;
      try {
        const now = Date.now();
        const tableId = await db().logicalTables.create(
          snapshot.name,
          "table_data",
          { columnNames: snapshot.columns, numRows: snapshot.rows.length },
          now,
        );
        await db().tablesData.create(snapshot, tableId, chatId, now);
        await db().chats.touch(chatId, now);
      } catch (error) {
        fail("save table data", error);
      }
    },

    async loadUnifiedTables() {
      set({ isLoadingUnifiedTables: true });
      try {
        const unifiedTables = await db().logicalTables.findAllUnified();
        console.log("Unified tables:", unifiedTables);
        set({ unifiedTables });
      } catch (error) {
        fail("load unified tables", error);
      } finally {
        set({ isLoadingUnifiedTables: false });
      }
    },

    async loadTableById(id) {
      try {
        return await db().logicalTables.findById(id);
      } catch (error) {
        fail("load table", error);
        return null;
      }
    },

    async deleteUnifiedTable(id) {
      try {
        await db().logicalTables.delete(id);
        await get().loadUnifiedTables();
      } catch (error) {
        fail("delete table", error);
      }
    },

    async saveTransaction(chatId, tableId, tableName, sqlQuery, resultColumns, resultRows, rowCount, outputPath, executionTime) {
      try {
        const catalogueId = await db().tablesData.getLogicalTableId(tableId);
        const id = await db().transactions.create(
          catalogueId,
          chatId,
          tableName,
          sqlQuery,
          resultColumns,
          resultRows,
          rowCount,
          outputPath,
          executionTime,
        );
        console.log("Saved transaction for table " + tableId);
        return id;
      } catch (error) {
        fail("save transaction", error);
        return null;
      }
    },
  };
});
