import { useState } from "react";

export interface TableDialogs {
  splitOpen: boolean;
  setSplitOpen(open: boolean): void;
  sqlOpen: boolean;
  setSqlOpen(open: boolean): void;
  infoOpen: boolean;
  setInfoOpen(open: boolean): void;
  goOpen: boolean;
  setGoOpen(open: boolean): void;
  notFoundOpen: boolean;
  setNotFoundOpen(open: boolean): void;
  /** While any is open the screen's shortcuts do nothing. */
  anyDialog: boolean;
}

/** Which of the table screen's dialogs and popovers is open. */
export function useTableDialogs(): TableDialogs {
  const [splitOpen, setSplitOpen] = useState(false);
  const [sqlOpen, setSqlOpen] = useState(false);
  const [infoOpen, setInfoOpen] = useState(false);
  const [goOpen, setGoOpen] = useState(false);
  const [notFoundOpen, setNotFoundOpen] = useState(false);
  const anyDialog = sqlOpen || infoOpen || goOpen || notFoundOpen || splitOpen;
  return { splitOpen, setSplitOpen, sqlOpen, setSqlOpen, infoOpen, setInfoOpen, goOpen, setGoOpen, notFoundOpen, setNotFoundOpen, anyDialog };
}
