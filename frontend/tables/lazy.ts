// What other features and the router use of the tables feature after the first screen is painted. Importing this
// never grows the entry bundle.
export { TableViewScreen } from "./screen/TableViewScreen";
export { DataTableView, type DataTableViewProps } from "./grid/DataTableView";
export { SqlDialog, type SqlDialogProps, type SqlTableSchema } from "./sql/SqlDialog";
export { csvFileName, toCsv } from "./workspace/csvText";
export { CellValuePanel } from "./grid/CellValuePanel";
export type { GridCellSelection } from "./grid/DataTableView";
export { rangeOf, type CellPosition } from "./grid/selection";
export { toTsv } from "./grid/tsvCopy";
export { useCellSelection } from "./grid/useCellSelection";
export { navigateTo } from "./workspace/navigation";
