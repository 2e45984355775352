import {
  chatMessagesRepository,
  chatsRepository,
  reasoningStepsRepository,
  type DbGetter,
} from "./chatRepositories";
import {
  logicalTablesRepository,
  tableFilesRepository,
  tablesDataRepository,
  transactionsRepository,
  verificationResultsRepository,
} from "./tableRepositories";

export type { DbGetter };
export type { CatalogueOptions } from "./tableRepositories";

/** Every repository over one handle getter (which throws when there is no handle). */
export function createRepositories(db: DbGetter) {
  return {
    chats: chatsRepository(db),
    chatMessages: chatMessagesRepository(db),
    reasoningSteps: reasoningStepsRepository(db),
    logicalTables: logicalTablesRepository(db),
    tableFiles: tableFilesRepository(db),
    tablesData: tablesDataRepository(db),
    transactions: transactionsRepository(db),
    verificationResults: verificationResultsRepository(db),
  };
}

export type Repositories = ReturnType<typeof createRepositories>;
